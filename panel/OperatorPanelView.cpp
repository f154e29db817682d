/*
 * Turns the scale's state, the running order and the last counted batch into the texts and flags
 * the operator's panel shows. PanelViewOf starts from an empty view and fills it in turn: state
 * word and alarm, weight, dosing bar, order, last batch. For the order it takes its lines from
 * RecipeLines or OrderLines, depending on whether the order runs a recipe, and then marks the line
 * that holds the dose. It keeps nothing between calls.
 */
#include "OperatorPanelView.h"

#include <algorithm>
#include <iterator>

#include "DecimalText.h"
#include "JournalFormat.h"
#include "OrderFollow.h"
#include "OrderTexts.h"
#include "RecipeComponents.h"
#include "RecordText.h"

namespace ormik {

namespace {

constexpr char kNone[] = "—";
// An order's or a component's dose as it is written: in the Доза field's two places, or more.
constexpr int kWrittenDosePlaces = 2;
// Paired by position with the values in OrderLines, so a change of order or number here needs the
// same there. PanelViewOf also uses the names alone for the empty lines when no order runs.
constexpr const char* kOrderLineNames[] = {"Продукт", "Партия продукта", "Партий",
                                           "Масса",   "Вне допуска",     "Доза"};

std::string KgDone(const OrderProgress& running, int kgPlaces) {
  return DecimalText(running.kgDone(), kgPlaces) + " из " +
         DecimalText(PlannedKg(running.order()), kgPlaces) + " кг";
}

// "35,50 кг ± 0,20 кг" in the dose's places (`dosePlaces` at least).
std::string DoseAndTolerance(double doseKg, double toleranceKg, int dosePlaces) {
  return DoseKgText(doseKg, dosePlaces) + " ± " +
         DoseKgText(toleranceKg, PlacesShowing(doseKg, dosePlaces));
}

// Needs an order with a recipe: recipe() is dereferenced here, and PanelViewOf tests it before the
// call. The seven lines fill the panel's kMaxOrderLines rows, and the sequence's state must stay
// last, because the panel paints the last line red on recipeAlert.
std::vector<PanelLine> RecipeLines(const OrderProgress& running, int kgPlaces, int dosePlaces,
                                   const std::string& state) {
  const ProductionOrder& order = running.order();
  const RecipeState& r = *running.recipe();
  std::string next = "нет, последний";
  // On the last step there is no next one, and the text set above stands.
  if (const std::optional<RecipeStep> step = running.NextStep()) {
    const double kg = ComponentTargetKg(order, step->component);
    next = ComponentOf(order, step->component)->name + ": " + DoseKgText(kg, dosePlaces);
  }
  return {{"Продукт", order.product.empty() ? kNone : order.product},
          {"Партия продукта", order.lot.empty() ? kNone : order.lot},
          {"Компонент", ComponentStepText(order, r.step)},
          {"Доза", DoseAndTolerance(running.doseKg(), running.toleranceKg(), dosePlaces)},
          {"Следующий", next},
          {"Масса", KgDone(running, kgPlaces)},
          {"Рецепт", state.empty() ? kNone : state}};
}

std::vector<PanelLine> OrderLines(const OrderProgress& running, int kgPlaces, int dosePlaces,
                                  bool doseAlert) {
  const ProductionOrder& order = running.order();
  std::vector<PanelLine> lines;
  const std::string values[] = {
      order.product.empty() ? kNone : order.product,
      order.lot.empty() ? kNone : order.lot,
      running.NumberText(running.batchesDone()),
      KgDone(running, kgPlaces),
      std::to_string(running.outOfTolerance()),
      DoseAndTolerance(order.doseKg, running.toleranceKg(), dosePlaces) +
          (doseAlert ? ", не подтверждена" : ""),
  };
  for (std::size_t i = 0; i < std::size(values); ++i)
    lines.push_back({kOrderLineNames[i], values[i]});
  return lines;
}

}  // namespace

OperatorPanelView PanelViewOf(const OperatorPanelState& scale,
                              const std::optional<OrderProgress>& running,
                              const std::optional<OrderBatch>& lastBatch,
                              const std::string& recipeState) {
  OperatorPanelView view;
  const ScaleState& now = scale.scale();
  view.word = scale.Word();
  view.stateText = ScaleWordText(view.word);
  // Under the other words the banner text stays empty.
  if (view.word == ScaleWord::Alarm || view.word == ScaleWord::NoLink) {
    view.alarmText = scale.alarmText();
  }

  const int places = scale.weightPlaces().value_or(kDefaultKgPlaces);
  view.weightText = now.weightKg ? DecimalText(*now.weightKg, places) : kNone;
  // A missing weight is grey too, so the dash does not look like a confirmed value.
  view.weightGrey = !scale.weightConfirmed() || !now.weightKg;

  if (view.word == ScaleWord::Dosing && now.dose && *now.dose > 0.0) {
    view.barShown = true;
    // The test above for a dose over zero keeps this division defined. At a dose of 12 kg, a
    // weight of 6 kg gives 0.5 and 12.1 kg is held at 1; a negative weight, or none, gives 0.
    view.barFraction = std::clamp(now.weightKg.value_or(0.0) / *now.dose, 0.0, 1.0);
    view.barText = "Доза " + DecimalText(*now.dose, scale.dosePlaces()) + " кг";
  }

  if (running) {
    view.orderTitle = "Заказ «" + running->order().id + "»";
    // The dose shown is the controller's only once it has read it so.
    const bool doseHeld = scale.weightConfirmed() && now.dose &&
                          Micrograms(*now.dose) == Micrograms(running->doseKg());
    view.doseGrey = !doseHeld;
    // The kilograms are a sum of batches' nets: in their places, as the journal's sum.
    const int kgPlaces = lastBatch ? lastBatch->places : places;
    if (running->recipe()) {
      view.orderTitle += " · рецепт «" + running->order().recipeId + "»";
      view.orderLines = RecipeLines(*running, kgPlaces, kWrittenDosePlaces, recipeState);
      view.recipeAlert = !running->recipe()->halt.empty() || running->AwaitingDecision();
    } else {
      // Both must hold, so the alert goes out once the controller is read to hold the dose, even
      // if the start is still marked unconfirmed.
      view.doseAlert = !doseHeld && running->startDose().state == StartDose::Unconfirmed;
      view.orderLines = OrderLines(*running, kgPlaces, kWrittenDosePlaces, view.doseAlert);
    }
    for (std::size_t i = 0; i < view.orderLines.size(); ++i) {
      // The dose stands at index 3 in a recipe's lines and at 5 in a plain order's, so it is found
      // by name. Without an order doseLine stays unset and no line is greyed.
      if (view.orderLines[i].name == "Доза") view.doseLine = i;
    }
  } else {
    // The same lines, empty: the panel's rows keep their places.
    view.orderTitle = "Заказ не идёт";
    for (const char* name : kOrderLineNames) view.orderLines.push_back({name, kNone});
  }

  if (lastBatch) {
    view.lastBatchText = DecimalText(lastBatch->netKg, lastBatch->places) + " кг";
    view.verdict = lastBatch->verdict;
  } else {
    view.lastBatchText = kNone;
  }
  // One text for a verdict wherever it is read: the journal's.
  view.verdictText =
      lastBatch ? VerdictText(view.verdict ? VerdictName(*view.verdict) : std::string()) : "";
  return view;
}

}  // namespace ormik

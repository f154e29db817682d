#include "OperatorPanelView.h"

#include <algorithm>
#include <iterator>

#include "DecimalText.h"
#include "JournalFormat.h"
#include "RecordText.h"

namespace ormik {

namespace {

constexpr char kNone[] = "—";
constexpr const char* kOrderLineNames[] = {"Продукт", "Партия продукта", "Партий", "Масса",
                                           "Вне допуска"};

// The order's planned kilograms: its total, or its batches of one dose each.
double PlannedKg(const ProductionOrder& order) {
  if (order.totalKg) return *order.totalKg;
  return order.batches ? double(*order.batches) * order.doseKg : 0.0;
}

std::vector<PanelLine> OrderLines(const OrderProgress& running, int kgPlaces) {
  const ProductionOrder& order = running.order();
  std::vector<PanelLine> lines;
  const std::string values[] = {
      order.product.empty() ? kNone : order.product,
      order.lot.empty() ? kNone : order.lot,
      running.NumberText(running.batchesDone()),
      DecimalText(running.kgDone(), kgPlaces) + " из " + DecimalText(PlannedKg(order), kgPlaces) +
          " кг",
      std::to_string(running.outOfTolerance()),
  };
  for (std::size_t i = 0; i < std::size(values); ++i)
    lines.push_back({kOrderLineNames[i], values[i]});
  return lines;
}

}  // namespace

OperatorPanelView PanelViewOf(const OperatorPanelState& scale,
                              const std::optional<OrderProgress>& running,
                              const std::optional<OrderBatch>& lastBatch) {
  OperatorPanelView view;
  const ScaleState& now = scale.scale();
  view.word = scale.Word();
  view.stateText = ScaleWordText(view.word);
  if (view.word == ScaleWord::Alarm || view.word == ScaleWord::NoLink) {
    view.alarmText = scale.alarmText();
  }

  const int places = scale.weightPlaces().value_or(kDefaultKgPlaces);
  view.weightText = now.weightKg ? DecimalText(*now.weightKg, places) : kNone;
  view.weightGrey = !scale.weightConfirmed() || !now.weightKg;

  if (view.word == ScaleWord::Dosing && now.dose && *now.dose > 0.0) {
    view.barShown = true;
    view.barFraction = std::clamp(now.weightKg.value_or(0.0) / *now.dose, 0.0, 1.0);
    view.barText = "Доза " + DecimalText(*now.dose, scale.dosePlaces()) + " кг";
  }

  if (running) {
    view.orderTitle = "Заказ «" + running->order().id + "»";
    // The kilograms are a sum of batches' nets: in their places, as the journal's sum.
    view.orderLines = OrderLines(*running, lastBatch ? lastBatch->places : places);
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

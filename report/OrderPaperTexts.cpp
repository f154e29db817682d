#include "OrderPaperTexts.h"

#include "JournalFormat.h"
#include "OrderRecords.h"
#include "OrderTexts.h"
#include "RecipeComponents.h"
#include "RecordText.h"

namespace ormik {

namespace {

std::string KgShown(double kg, int leastPlaces) {
  return DecimalText(kg, PlacesShowing(kg, leastPlaces)) + " кг";
}

}  // namespace

std::string PaperKgText(double kg) {
  return KgShown(kg, 2);
}

std::string OrderDoseText(const ProductionOrder& order) {
  if (order.IsRecipe()) {
    const std::string name = order.recipe ? order.recipe->name : std::string();
    return "по рецепту «" + name + "» (" + order.recipeId + "), масштаб " +
           DecimalText(order.scale, PlacesShowing(order.scale, 0));
  }
  return KgShown(order.doseKg, 2);
}

std::string OrderToleranceText(const ProductionOrder& order) {
  if (order.IsRecipe()) return "по компонентам";
  const Tolerance& t = order.tolerance;
  if (t.unit == Tolerance::Unit::Kg) return "± " + KgShown(t.value, 2);
  return "± " + DecimalText(t.value, PlacesShowing(t.value, 1)) + " % (± " +
         KgShown(t.KgAt(order.doseKg), 2) + ")";
}

std::string OrderPlanText(const ProductionOrder& order) {
  if (order.IsRecipe()) return "рецепт " + CountText(RecipeRuns(order), "раз", "раза", "раз");
  if (order.batches) {
    return CountText(*order.batches, "партия", "партии", "партий");
  }
  return KgShown(order.totalKg.value_or(0.0), 2);
}

std::string BatchNumberText(const JournalRecord& batch) {
  if (BatchOrderId(batch).empty()) return {};
  const std::string number = std::to_string(batch.Integer("order_batch").value_or(0));
  const std::optional<std::int64_t> planned = batch.Integer("order_batches");
  return planned ? number + " из " + std::to_string(*planned) : number;
}

std::string BatchVerdictWords(const JournalRecord& batch) {
  if (BatchOrderId(batch).empty()) return "—";
  const std::string flags = BatchFlagsText(batch);
  const std::string verdict = batch.Text("verdict");
  if (verdict.empty() && !flags.empty()) return "нет: " + flags;
  return VerdictText(verdict);
}

std::string BatchComponentText(const JournalRecord& batch,
                               const std::optional<ProductionOrder>& order) {
  const std::optional<RecipeStep> step = StepOf(batch);
  if (!step) return {};
  std::string text = order && ComponentCount(*order) > 0
                         ? ComponentStepText(*order, *step)
                         : batch.Text("component") + ": " + std::to_string(step->component);
  if (batch.Flag("correction")) text += ", коррекция";
  return text;
}

std::optional<double> BatchDeviationKg(const JournalRecord& batch, const ProductionOrder& order) {
  if (StepOf(batch)) {
    const std::optional<double> kg = batch.Number("component_kg");
    const std::optional<double> dose = batch.Number("component_dose_kg");
    if (!kg || !dose) return std::nullopt;
    return *kg - *dose;
  }
  return BatchNetKg(batch) - order.doseKg;
}

std::string BatchNetText(const JournalRecord& batch) {
  return KgText(BatchNetKg(batch), KgPlaces(batch)) + " кг";
}

}  // namespace ormik

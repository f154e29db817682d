/*
 * Turns an order's dose, tolerance and plan, and a batch's net and deviation, into the wording
 * shared by the papers. Recipe orders are checked first in the order texts, because their dose and
 * tolerance belong to the components and not to the order as a whole.
 */
#include "OrderPaperTexts.h"

#include "JournalFormat.h"
#include "OrderRecords.h"
#include "OrderTexts.h"
#include "RecipeComponents.h"
#include "RecordText.h"

namespace ormik {

std::string PaperKgText(double kg) {
  return DoseKgText(kg, 2);
}

std::string OrderDoseText(const ProductionOrder& order) {
  if (order.IsRecipe()) {
    const std::string name = order.recipe ? order.recipe->name : std::string();
    return "по рецепту «" + name + "» (" + order.recipeId + "), масштаб " +
           DecimalText(order.scale, PlacesShowing(order.scale, 0));
  }
  return DoseKgText(order.doseKg, 2);
}

std::string OrderToleranceText(const ProductionOrder& order) {
  if (order.IsRecipe()) return "по компонентам";
  const Tolerance& t = order.tolerance;
  if (t.unit == Tolerance::Unit::Kg) return "± " + DoseKgText(t.value, 2);
  return "± " + DecimalText(t.value, PlacesShowing(t.value, 1)) + " % (± " +
         DoseKgText(t.KgAt(order.doseKg), 2) + ")";
}

std::string OrderPlanText(const ProductionOrder& order) {
  if (order.IsRecipe()) return "рецепт " + CountText(RecipeRuns(order), "раз", "раза", "раз");
  if (order.batches) {
    return CountText(*order.batches, "партия", "партии", "партий");
  }
  // An order without a batch count is planned in kilograms; with no total either, it reads as zero
  // kilograms.
  return DoseKgText(order.totalKg.value_or(0.0), 2);
}

std::optional<double> BatchDeviationKg(const JournalRecord& batch, const ProductionOrder& order) {
  // A batch with a recipe step is compared through its component: 4.95 kg so far against a dose of
  // 5.00 gives -0.05. If either number is missing there is no deviation, not a zero.
  if (StepOf(batch)) {
    const BatchComponentStamp component = BatchComponentStampOf(batch);
    if (!component.kg || !component.doseKg) return std::nullopt;
    return *component.kg - *component.doseKg;
  }
  return BatchNetKg(batch) - order.doseKg;
}

std::string BatchNetText(const JournalRecord& batch) {
  return KgText(BatchNetKg(batch), KgPlaces(batch)) + " кг";
}

}  // namespace ormik

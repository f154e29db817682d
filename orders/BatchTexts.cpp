/*
 * Turns a batch record's order fields into display text; the order id decides whether number and
 * verdict apply, the recipe step whether the component does.
 */
#include "BatchTexts.h"

#include "OrderRecords.h"
#include "RecipeComponents.h"
#include "RecordText.h"

namespace ormik {

std::string BatchNumberText(const JournalRecord& batch) {
  if (BatchOrderId(batch).empty()) return {};
  // A stamped record without order_batch shows 0.
  const std::string number = std::to_string(batch.Integer("order_batch").value_or(0));
  const std::optional<std::int64_t> planned = batch.Integer("order_batches");
  return planned ? number + " из " + std::to_string(*planned) : number;
}

std::string BatchVerdictWords(const JournalRecord& batch) {
  if (BatchOrderId(batch).empty()) return "—";
  const std::string flags = BatchFlagsText(batch);
  const std::string verdict = batch.Text("verdict");
  // A stored verdict wins: flags are given as the reason only when it is empty.
  if (verdict.empty() && !flags.empty()) return "нет: " + flags;
  return VerdictText(verdict);
}

std::string BatchVerdictCell(const JournalRecord& batch) {
  // Tested here first, or the dash would fill the cell.
  return BatchOrderId(batch).empty() ? std::string() : BatchVerdictWords(batch);
}

std::string BatchComponentText(const JournalRecord& batch,
                               const std::optional<ProductionOrder>& order) {
  const std::optional<RecipeStep> step = StepOf(batch);
  if (!step) return {};
  // With no order, or one without components, there is no total to show: component "B", number 2
  // gives "B: 2".
  std::string text = order && ComponentCount(*order) > 0
                         ? ComponentStepText(*order, *step)
                         : batch.Text("component") + ": " + std::to_string(step->component);
  if (batch.Flag("correction")) text += ", коррекция";
  return text;
}

}  // namespace ormik

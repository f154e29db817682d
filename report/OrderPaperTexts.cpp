#include "OrderPaperTexts.h"

#include "JournalFormat.h"
#include "OrderRecords.h"
#include "OrderTexts.h"
#include "RecordText.h"

namespace ormik {

namespace {

std::string KgShown(double kg, int leastPlaces) {
  return DecimalText(kg, PlacesShowing(kg, leastPlaces)) + " кг";
}

}  // namespace

std::string OrderDoseText(const ProductionOrder& order) {
  return KgShown(order.doseKg, 2);
}

std::string OrderToleranceText(const ProductionOrder& order) {
  const Tolerance& t = order.tolerance;
  if (t.unit == Tolerance::Unit::Kg) return "± " + KgShown(t.value, 2);
  return "± " + DecimalText(t.value, PlacesShowing(t.value, 1)) + " % (± " +
         KgShown(t.KgAt(order.doseKg), 2) + ")";
}

std::string OrderPlanText(const ProductionOrder& order) {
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

std::string BatchNetText(const JournalRecord& batch) {
  return KgText(BatchNetKg(batch), KgPlaces(batch)) + " кг";
}

}  // namespace ormik

#include "OrderRecords.h"

#include "JournalFormat.h"
#include "JournalKinds.h"
#include "JournalTime.h"

namespace ormik {

namespace {

JournalValue OrNull(const std::optional<double>& value) {
  return value ? JournalValue(*value) : JournalValue();
}

}  // namespace

std::vector<JournalField> OrderStartFields(const ProductionOrder& order, const std::string& file) {
  const bool inKg = order.tolerance.unit == Tolerance::Unit::Kg;
  return {{"id", order.id},
          {"product", order.product},
          {"lot", order.lot},
          {"dose_kg", order.doseKg},
          {"batches", order.batches ? JournalValue(*order.batches) : JournalValue()},
          {"total_kg", OrNull(order.totalKg)},
          {"tolerance_kg", inKg ? JournalValue(order.tolerance.value) : JournalValue()},
          {"tolerance_pct", inKg ? JournalValue() : JournalValue(order.tolerance.value)},
          {"customer", order.customer},
          {"note", order.note},
          {"autostart", order.autostart},
          {"file", file}};
}

std::optional<ProductionOrder> OrderFromStart(const JournalRecord& start) {
  ProductionOrder order;
  order.id = start.Text("id");
  order.product = start.Text("product");
  order.lot = start.Text("lot");
  const std::optional<double> dose = start.Number("dose_kg");
  order.batches = start.Integer("batches");
  order.totalKg = start.Number("total_kg");
  const std::optional<double> toleranceKg = start.Number("tolerance_kg");
  const std::optional<double> tolerancePct = start.Number("tolerance_pct");
  if (order.id.empty() || !dose || order.batches.has_value() == order.totalKg.has_value() ||
      toleranceKg.has_value() == tolerancePct.has_value()) {
    return std::nullopt;
  }
  order.doseKg = *dose;
  order.tolerance = toleranceKg ? Tolerance{Tolerance::Unit::Kg, *toleranceKg}
                                : Tolerance{Tolerance::Unit::Percent, *tolerancePct};
  order.customer = start.Text("customer");
  order.note = start.Text("note");
  order.autostart = start.Flag("autostart");
  order.file = start.Text("file");
  return order;
}

std::vector<JournalField> OrderEndFields(const OrderProgress& progress, OrderEnd status) {
  return {{"id", progress.order().id},
          {"status", OrderEndName(status)},
          {"batches", progress.batchesDone()},
          {"kg", progress.kgDone()},
          {"in_tolerance", progress.inTolerance()},
          {"out_of_tolerance", progress.outOfTolerance()}};
}

void StampBatch(JournalRecord& batch, const OrderProgress& progress,
                const OrderBatchCount& counted) {
  const ProductionOrder& order = progress.order();
  batch.Set("order", order.id);
  batch.Set("product", order.product);
  batch.Set("lot", order.lot);
  batch.Set("order_batch", counted.number);
  batch.Set("order_batches", order.batches ? JournalValue(*order.batches) : JournalValue());
  batch.Set("verdict",
            counted.verdict ? JournalValue(VerdictName(*counted.verdict)) : JournalValue());
}

std::string BatchOrderId(const JournalRecord& batch) {
  return batch.Text("order");
}

double BatchNetKg(const JournalRecord& batch) {
  return batch.Number("net_kg").value_or(0.0);
}

bool BatchFlagged(const JournalRecord& batch) {
  return batch.Flag("after_gap") || batch.Flag("unobserved");
}

OrderBatch OrderBatchFrom(const JournalRecord& batch) {
  OrderBatch listed;
  listed.seq = batch.seq;
  listed.at = LocalIsoText(batch.at);
  listed.netKg = BatchNetKg(batch);
  listed.places = KgPlaces(batch);
  listed.verdict = VerdictFromName(batch.Text("verdict"));
  listed.afterGap = batch.Flag("after_gap");
  listed.unobserved = batch.Flag("unobserved");
  listed.hash = batch.hash;
  return listed;
}

std::optional<OrderResult> OrderResultFrom(const std::vector<JournalRecord>& records,
                                           const std::string& id, const std::string& stream) {
  std::optional<OrderResult> result;
  for (const JournalRecord& record : records) {
    if (record.kind == kind::kOrderStart && record.Text("id") == id) {
      result.reset();
      if (std::optional<ProductionOrder> order = OrderFromStart(record)) {
        result.emplace();
        result->order = std::move(*order);
        result->started = LocalIsoText(record.at);
        result->startedBy = record.Text("user");
        result->stream = stream;
      }
    } else if (!result) {
      continue;
    } else if (record.kind == kind::kBatch && BatchOrderId(record) == id) {
      result->batches.push_back(OrderBatchFrom(record));
    } else if (record.kind == kind::kOrderEnd && record.Text("id") == id) {
      result->status = OrderEndFromName(record.Text("status")).value_or(OrderEnd::Closed);
      result->ended = LocalIsoText(record.at);
      result->endedBy = record.Text("user");
      return result;
    }
  }
  return std::nullopt;
}

}  // namespace ormik

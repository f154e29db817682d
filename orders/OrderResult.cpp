/*
 * Builds the result file's JSON from an ended order and works out its totals from its batches.
 * OrderResultJson lays out the flat fields first, then reopens the finished text to add the batch
 * list. The totals are computed from `batches` on each call, so they follow whatever the list
 * holds.
 */
#include "OrderResult.h"

#include <cmath>

#include "JournalFormat.h"
#include "JournalJson.h"
#include "JournalKinds.h"

namespace ormik {

namespace {

// At 3 places 12.3456 becomes 12.346: 12345.6 is rounded to 12346 and divided back.
double Rounded(double kg, int places) {
  const double scale = std::pow(10.0, places);
  return std::round(kg * scale) / scale;
}

std::vector<JournalField> OrderFields(const ProductionOrder& order) {
  std::vector<JournalField> fields = {
      {"id", order.id}, {"product", order.product}, {"lot", order.lot}, {"dose_kg", order.doseKg}};
  // Unlike in the start record, a plan, customer or note the order lacks is left out, not written
  // as null.
  if (order.batches) fields.push_back({"batches_planned", *order.batches});
  if (order.totalKg) fields.push_back({"total_kg_planned", *order.totalKg});
  fields.push_back({order.tolerance.unit == Tolerance::Unit::Kg ? "tolerance_kg" : "tolerance_pct",
                    order.tolerance.value});
  if (!order.customer.empty()) fields.push_back({"customer", order.customer});
  if (!order.note.empty()) fields.push_back({"note", order.note});
  fields.push_back({"autostart", order.autostart});
  return fields;
}

std::string BatchJson(const OrderBatch& batch) {
  std::string json = FieldsToJson(
      {{"seq", batch.seq},
       {"at", batch.at},
       {"net_kg", Rounded(batch.netKg, batch.places)},
       {"verdict", batch.verdict ? JournalValue(VerdictName(*batch.verdict)) : JournalValue()}});
  json.pop_back();  // the flags are a list, which flat fields cannot hold
  json += ",\"flags\":[";
  if (batch.afterGap) json += "\"after_gap\"";
  // The comma is needed only between two flags; with one or none the list is valid without it.
  if (batch.afterGap && batch.unobserved) json += ',';
  if (batch.unobserved) json += "\"unobserved\"";
  json += "],";
  // substr(1) drops the opening brace, so the hash joins the object already begun, and its closing
  // brace ends that object.
  json += FieldsToJson({{"hash", batch.hash}}).substr(1);
  return json;
}

}  // namespace

std::string OrderEndName(OrderEnd end) {
  switch (end) {
    case OrderEnd::Completed:
      return order_status::kCompleted;
    case OrderEnd::Closed:
      return order_status::kClosed;
    case OrderEnd::Cancelled:
      return order_status::kCancelled;
  }
  return order_status::kCompleted;
}

std::optional<OrderEnd> OrderEndFromName(const std::string& name) {
  for (const OrderEnd end : {OrderEnd::Completed, OrderEnd::Closed, OrderEnd::Cancelled}) {
    if (OrderEndName(end) == name) return end;
  }
  return std::nullopt;
}

int OrderResult::KgPlaces() const {
  if (batches.empty()) return kDefaultKgPlaces;
  // Starting from 0 lets nets read in whole kilograms give 0; the default serves only an order
  // without batches.
  int places = 0;
  for (const OrderBatch& batch : batches) places = std::max(places, batch.places);
  return places;
}

double OrderResult::KgDone() const {
  double kg = 0.0;
  // Sums the nets as they are and rounds once: 1.25 with 2 places and 1.5 with 1 place give 2.75.
  for (const OrderBatch& batch : batches) kg += batch.netKg;
  return Rounded(kg, KgPlaces());
}

std::int64_t OrderResult::InTolerance() const {
  std::int64_t n = 0;
  // A batch without a verdict equals no verdict, so it enters neither this count nor
  // OutOfTolerance, and the two may add up to less than the number of batches.
  for (const OrderBatch& batch : batches) n += batch.verdict == BatchVerdict::In ? 1 : 0;
  return n;
}

std::int64_t OrderResult::OutOfTolerance() const {
  std::int64_t n = 0;
  for (const OrderBatch& batch : batches) {
    n += batch.verdict && *batch.verdict != BatchVerdict::In ? 1 : 0;
  }
  return n;
}

std::string OrderResultJson(const OrderResult& result) {
  std::vector<JournalField> fields = OrderFields(result.order);
  fields.push_back({"status", OrderEndName(result.status)});
  fields.push_back({"started", result.started});
  fields.push_back({"ended", result.ended});
  fields.push_back({"operator", result.startedBy});
  fields.push_back({"ended_by", result.endedBy});
  fields.push_back({"total_kg", result.KgDone()});
  fields.push_back({"in_tolerance", result.InTolerance()});
  fields.push_back({"out_of_tolerance", result.OutOfTolerance()});
  fields.push_back({"stream", result.stream});
  std::string json = FieldsToJson(fields);
  // Takes off the closing brace so the list can follow; fields always come before it, so the comma
  // is right.
  json.pop_back();
  json += ",\"batches\":[";
  for (std::size_t i = 0; i < result.batches.size(); ++i) {
    if (i > 0) json += ',';
    json += BatchJson(result.batches[i]);
  }
  json += "]}";
  return json;
}

}  // namespace ormik

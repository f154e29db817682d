#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "BatchVerdict.h"
#include "ProductionOrder.h"

namespace ormik {

enum class OrderEnd : std::uint8_t {
  Completed,  // its planned batches recorded, or its kilograms reached
  Closed,     // ended early by the operator, what was dosed kept
  Cancelled,  // called off by the operator
};

// As records and files name it: "completed", "closed", "cancelled".
std::string OrderEndName(OrderEnd end);
std::optional<OrderEnd> OrderEndFromName(const std::string& name);

// One batch of an order as its journal record has it.
struct OrderBatch {
  std::int64_t seq = 0;
  std::string at;  // the record's time, ISO 8601 with its offset
  double netKg = 0.0;
  int places = 3;  // the places after the comma its net was read with
  std::optional<BatchVerdict> verdict;
  bool afterGap = false;
  bool unobserved = false;
  std::string hash;  // the record's chain hash: with the stream, the batch's unique id
};

// An order as it ended: what the result file holds.
struct OrderResult {
  ProductionOrder order;
  OrderEnd status = OrderEnd::Completed;
  std::string started;  // ISO 8601 with offset
  std::string ended;
  std::string startedBy;  // logins
  std::string endedBy;
  std::string stream;  // the journal's stream id
  std::vector<OrderBatch> batches;

  // The most places after the comma among its batches' nets: what the total is shown with.
  int KgPlaces() const;
  double KgDone() const;
  std::int64_t InTolerance() const;
  std::int64_t OutOfTolerance() const;
};

// The result file's JSON: every field of the order file, then status, started, ended,
// operator (who started it), ended_by, total_kg (the kilograms dosed), in_tolerance,
// out_of_tolerance, stream and batches [{seq, at, net_kg, verdict, flags, hash}]. The order
// file's own `batches` and `total_kg` (what was planned) are kept as batches_planned and
// total_kg_planned, since the result names what was done with them.
std::string OrderResultJson(const OrderResult& result);

}  // namespace ormik

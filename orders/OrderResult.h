#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "BatchVerdict.h"
#include "ProductionOrder.h"
#include "RecipeComponents.h"
#include "StartDose.h"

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
  // In a recipe order: its component and whether it was a correction.
  std::optional<RecipeStep> step = std::nullopt;
  std::string component = {};
  bool correction = false;
};

// One component of a recipe order as its batches came out: each time the recipe was made,
// each component, in their order, reached or not.
struct ComponentResult {
  RecipeStep step;
  std::string name;
  double targetKg = 0.0;
  double toleranceKg = 0.0;
  double actualKg = 0.0;  // its batches' nets, corrections included
  int places = 3;         // the most places among them
  // Its kilograms against its dose; none when it got no batch or a flagged one.
  std::optional<BatchVerdict> verdict;
  bool continued = false;            // the operator went on past its deviation
  std::vector<std::size_t> batches;  // indices into the result's batches
  double DeviationKg() const { return actualKg - targetKg; }
};

// The components of `order` (a recipe order) as `batches` stamped with them, in step order,
// every planned step listed; `continued` the steps the operator went on past. What a
// component's totals and verdict mean is decided here, for every paper and file.
std::vector<ComponentResult> ComponentResultsOf(const ProductionOrder& order,
                                                const std::vector<OrderBatch>& batches,
                                                const std::vector<RecipeStep>& continued);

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
  std::vector<RecipeStep> continued;  // a recipe order's steps the operator went on past
  StartDoseCheck startDose;           // a plain order's Доза at its start, as confirmed

  // The most places after the comma among its batches' nets: what the total is shown with.
  int KgPlaces() const;
  double KgDone() const;
  std::int64_t InTolerance() const;
  std::int64_t OutOfTolerance() const;
  std::vector<ComponentResult> Components() const {
    return ComponentResultsOf(order, batches, continued);
  }
};

// The result file's JSON: every field of the order file, then status, started, ended,
// operator (who started it), ended_by, total_kg (the kilograms dosed), in_tolerance,
// out_of_tolerance, an order of one dose dose_confirmed (whether the controller confirmed
// the Доза it started with: true, false with dose_unconfirmed saying why, null when the
// journal does not say), stream and batches [{seq, at, net_kg, verdict, flags, hash}]. The
// order file's own `batches` and `total_kg` (what was planned) are kept as batches_planned
// and total_kg_planned, since the result names what was done with them. A recipe order has
// recipe, recipe_name, scale and batches_planned (how many times the recipe) in place of
// dose and tolerance, each batch its component_no, component and correction, and
// components [{run, number, name, target_kg, tolerance_kg, actual_kg, deviation_kg,
// verdict, continued, batches: [...]}].
std::string OrderResultJson(const OrderResult& result);

}  // namespace ormik

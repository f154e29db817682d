#pragma once

#include <optional>
#include <string>

#include "ProductionOrder.h"

namespace ormik {

// What the console knows when an order is to start.
struct OrderStartConditions {
  std::string runningOrderId;  // empty when no order runs on this scale
  bool linkUp = false;         // the controller answers
  bool dosing = false;
  std::optional<int> doseDecimals;  // the Доза field's places; nothing before a weight is read
  std::optional<double> doseRead;   // Доза as last read from the controller (confirmed)
};

struct OrderStartPlan {
  std::string refusal;    // why the order cannot start, in Russian; empty when it can
  std::string doseField;  // the five digits to write as Доза; empty when Доза holds the dose
};

// Whether the order may start now, and whether Доза must be written first. Refused while
// another order runs, while the controller does not answer, while dosing, and when the dose
// cannot be written exactly. A recipe order (its recipe copied into it) writes no Доза
// here: its sequence writes each component's; it is refused when any of them cannot be
// written exactly.
OrderStartPlan PlanOrderStart(const ProductionOrder& order, const OrderStartConditions& now);

}  // namespace ormik

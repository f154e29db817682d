/*
 * Decides whether an order may start, as a chain of checks in which the first failure gives the
 * only refusal text, and works purely on the values passed in.
 */
#include "OrderStart.h"

#include <cmath>

#include "BatchVerdict.h"
#include "OrderDose.h"

namespace ormik {

namespace {

constexpr char kNotStarted[] = "Заказ не начат: ";

bool SameKg(double a, double b) {
  return Micrograms(a) == Micrograms(b);
}

}  // namespace

OrderStartPlan PlanOrderStart(const ProductionOrder& order, const OrderStartConditions& now) {
  OrderStartPlan plan;
  if (!now.runningOrderId.empty()) {
    plan.refusal = kNotStarted + std::string("уже идёт заказ «") + now.runningOrderId + "»";
  } else if (!now.linkUp) {
    plan.refusal = kNotStarted + std::string("нет связи с контроллером");
  } else if (now.dosing) {
    plan.refusal = kNotStarted + std::string("идёт дозирование");
  } else {
    const OrderDoseField dose = DoseFieldFor(order.doseKg, now.doseDecimals);
    if (!dose.error.empty()) {
      plan.refusal = kNotStarted + dose.error;
    } else if (!now.doseRead || !SameKg(*now.doseRead, order.doseKg)) {
      // A Доза not yet read counts as different and is written; with 12.0 read and a dose of 12.0
      // doseField stays empty.
      plan.doseField = dose.field;
    }
  }
  return plan;
}

}  // namespace ormik

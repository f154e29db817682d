/*
 * Turns an order and the console's present state into a plan: a refusal, a Доза to write first, or
 * neither. The checks form one chain, from the scale's state down to the order's doses, and the
 * first that fails gives the reason. Nothing is written or changed here.
 */
#include "OrderStart.h"

#include <cmath>

#include "BatchVerdict.h"
#include "OrderDose.h"
#include "RecipeComponents.h"

namespace ormik {

namespace {

constexpr char kNotStarted[] = "Заказ не начат: ";

// Compared through Micrograms, so that a trace of floating point error does not count as another
// dose.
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
  } else if (order.IsRecipe()) {
    // Every component's dose is checked now, so that the sequence never stops half-way
    // on a dose the field cannot hold; the sequence writes them as it goes.
    if (ComponentCount(order) == 0) {
      plan.refusal = kNotStarted + std::string("рецепт «") + order.recipeId + "» не прочитан";
    }
    // The empty refusal is part of the loop's condition: an unread recipe skips the loop, and the
    // first bad component ends it.
    for (std::int64_t c = 1; plan.refusal.empty() && c <= ComponentCount(order); ++c) {
      const OrderDoseField dose = DoseFieldFor(ComponentTargetKg(order, c), now.doseDecimals);
      if (!dose.error.empty()) {
        plan.refusal = kNotStarted + std::string("компонент ") + std::to_string(c) + " «" +
                       ComponentOf(order, c)->name + "»: " + dose.error;
      }
    }
  } else {
    const OrderDoseField dose = DoseFieldFor(order.doseKg, now.doseDecimals);
    if (!dose.error.empty()) {
      // A Доза not read yet counts as different, so it is written.
      plan.refusal = kNotStarted + dose.error;
    } else if (!now.doseRead || !SameKg(*now.doseRead, order.doseKg)) {
      plan.doseField = dose.field;
    }
  }
  return plan;
}

}  // namespace ormik

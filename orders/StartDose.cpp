/*
 * Follows the Доза written at a plain order's start from Of, which sets the first state, through
 * Checked, which takes the controller's answer, to the accessors that word the outcome. Only
 * Awaited can change, so a late or repeated answer has no effect.
 */
#include "StartDose.h"

#include <utility>

namespace ormik {

StartDoseCheck StartDoseCheck::Of(const ProductionOrder& order) {
  StartDoseCheck check;
  // An absent field and an empty one differ: none stays Unknown, "" becomes Held, and digits such
  // as "01200" become Awaited.
  if (order.IsRecipe() || !order.startDoseField) return check;
  check.state = order.startDoseField->empty() ? StartDose::Held : StartDose::Awaited;
  return check;
}

void StartDoseCheck::Checked(bool confirmed, std::string why) {
  if (state != StartDose::Awaited) return;  // one answer per start
  state = confirmed ? StartDose::Confirmed : StartDose::Unconfirmed;
  // A reason is kept only for a failure, so a confirmed check carries none.
  reason = confirmed ? std::string() : std::move(why);
}

std::optional<bool> StartDoseCheck::Confirmed() const {
  switch (state) {
    case StartDose::Held:
    case StartDose::Confirmed:
      return true;
    case StartDose::Awaited:
    case StartDose::Unconfirmed:
      // Awaited is false, not unknown: a write still unanswered when the result is drawn up was
      // not confirmed.
      return false;
    case StartDose::Unknown:
      break;
  }
  return std::nullopt;
}

std::string StartDoseCheck::Why() const {
  if (state == StartDose::Awaited) return "подтверждения до конца заказа не было";
  return state == StartDose::Unconfirmed ? reason : std::string();
}

std::string StartDoseCheck::Text(bool ended) const {
  switch (state) {
    case StartDose::Unknown:
      break;
    case StartDose::Held:
      return "контроллер уже держал дозу заказа";
    case StartDose::Awaited:
      // The same state reads differently once the order is over, when no answer is waited for any
      // more.
      return ended ? "записана, " + Why() : "записана, ждёт подтверждения контроллера";
    case StartDose::Confirmed:
      return "записана и подтверждена контроллером";
    case StartDose::Unconfirmed:
      return "не подтверждена контроллером: " + reason;
  }
  return {};
}

}  // namespace ormik

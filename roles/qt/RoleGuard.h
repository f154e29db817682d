#pragma once

#include <functional>

#include "RoleGrant.h"

class QWidget;

namespace ormik {

// The gate of every action outside the console's own panels (the port chooser, the orders'
// buttons, recipes): one line before the action,
//
//     if (!roles.Permits(Action::EditRecipe, button)) return;
//
// and, where the control is made, roles.ShowAvailability(Action::EditRecipe, *button). A
// refused action does nothing: the clicked control says "Нужна роль «Мастер»" and the
// refusal is recorded (the journal's `refused`, with the login and the role).
class RoleGuard {
 public:
  // Records a refusal: what was refused and the role it needed.
  using Record = std::function<void(Action action, Role needed)>;

  explicit RoleGuard(RoleGrant grant = {}) : grant_(std::move(grant)) {}

  void SetRecord(Record record) { record_ = std::move(record); }
  const RoleGrant& grant() const { return grant_; }

  // Whether the person may do `action`. When not, `clicked` (may be null) shows the role
  // it needs in a passing tooltip and the refusal is recorded.
  bool Permits(Action action, QWidget* clicked) const;
  // A control of an action not permitted looks unavailable (greyed text, the role needed
  // in its tooltip) but still takes clicks, so that Permits can say why.
  void ShowAvailability(Action action, QWidget& control) const;

 private:
  RoleGrant grant_;
  Record record_;
};

}  // namespace ormik

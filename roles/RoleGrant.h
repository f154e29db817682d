#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ActionPermission.h"
#include "RoleActions.h"
#include "RolesFile.h"

namespace ormik {

// Who runs the console, as the roles need them: the account's uid and the names of the
// groups the process runs with.
struct UserFacts {
  std::uint32_t uid = 0;
  std::vector<std::string> groups;
};

// The roles the person at the console holds, fixed at the program's start, and the one
// answer to "may they do this?" for every gate: the console's panels (as its
// ActionPermission), the dialogs (through roles/qt's RoleGuard). Оператор is everybody's;
// root holds every role; without a roles file every user holds every role, as before roles
// existed; a roles file not taken leaves Оператор only.
class RoleGrant : public ActionPermission {
 public:
  // No roles file: every role, "права не настроены".
  RoleGrant();
  static RoleGrant Of(const RolesFileVerdict& file, const UserFacts& user);

  bool Has(Role role) const { return held_[static_cast<std::size_t>(role)]; }
  // The role `action` needs that is not held; none when it is permitted.
  std::optional<Role> MissingFor(Action action) const;
  bool Permits(Action action) const { return !MissingFor(action); }

  std::optional<Role> MissingFor(Command command) const override {
    return MissingFor(ActionOf(command));
  }
  std::optional<Role> MissingForWrite(Param param) const override {
    return MissingFor(WriteActionOf(param));
  }

  // Whether a roles file was taken.
  bool configured() const { return configured_; }
  // Why the roles file was not taken; empty when it was or there is none.
  const std::string& refusal() const { return refusal_; }
  // In a few words for the status bar and О программе: "права не настроены", "права:
  // Оператор, Мастер", "права: все (root)", "права: только Оператор (файл ролей не принят)".
  std::string StatusText() const;
  // Where the roles come from and, for a file not taken, why: for a tooltip.
  std::string DetailText() const;

 private:
  std::array<bool, 3> held_{true, true, true};
  bool configured_ = false;
  bool root_ = false;
  std::string refusal_;
};

}  // namespace ormik

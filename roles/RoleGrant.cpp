/*
 * Works out once which roles a user holds, from the verdict on the roles file and the user's
 * groups, and then answers from that result. Of() fills the grant; the questions and both texts
 * only read it. The text functions tell the cases apart by configured_, root_ and refusal_.
 */
#include "RoleGrant.h"

#include <algorithm>

namespace ormik {

RoleGrant::RoleGrant() = default;

RoleGrant RoleGrant::Of(const RolesFileVerdict& file, const UserFacts& user) {
  RoleGrant grant;
  grant.root_ = user.uid == 0;
  switch (file.state) {
    case RolesFileVerdict::State::Missing:
      grant.root_ = false;  // everybody holds every role: root is nobody special
      return grant;
    case RolesFileVerdict::State::Refused:
      grant.refusal_ = file.reason;
      break;
    case RolesFileVerdict::State::Taken:
      grant.configured_ = true;
      break;
  }
  // Root leaves with held_ at its initial value, every role true, even when the file was refused.
  if (grant.root_) return grant;
  // The state is tested too, because a refused verdict still carries the default group names, and
  // membership in those must not count.
  const auto member = [&user, &file](const std::string& group) {
    return file.state == RolesFileVerdict::State::Taken &&
           std::find(user.groups.begin(), user.groups.end(), group) != user.groups.end();
  };
  // Has() indexes this array by the value of Role, so the order here must match the enum.
  grant.held_ = {true, member(file.config.mastersGroup), member(file.config.adminsGroup)};
  return grant;
}

std::optional<Role> RoleGrant::MissingFor(Action action) const {
  const Role needed = MeaningOf(action).role;
  if (Has(needed)) return std::nullopt;
  return needed;
}

std::string RoleGrant::StatusText() const {
  if (!configured_ && refusal_.empty()) return "права не настроены";
  // Tested before the refusal, since root keeps every role in spite of it.
  if (root_) return "права: все (root)";
  if (!refusal_.empty()) return "права: только Оператор (файл ролей не принят)";
  std::string text = "права:";
  // A space before the first role and a comma before later ones: "права: Оператор, Мастер".
  const char* separator = " ";
  for (const RoleMeaning& role : kRoles) {
    if (!Has(role.role)) continue;
    text += separator;
    text += role.name;
    separator = ", ";
  }
  return text;
}

std::string RoleGrant::DetailText() const {
  const std::string file = kRolesFilePath;
  if (!refusal_.empty()) {
    return refusal_ + (root_ ? ". У root все права" : ". Доступно только то, что может Оператор");
  }
  if (!configured_) return "Файла " + file + " нет: каждому пользователю доступно всё";
  return "Роли по группам системы, названным в " + file;
}

}  // namespace ormik

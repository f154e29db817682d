#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ormik {

// The roles a person at the console may hold, named once: the id the journal writes and
// the Russian name a person reads. Every user holds Оператор; Мастер and Администратор come
// from the system's groups (roles/).
enum class Role : std::uint8_t { Operator, Master, Admin };

struct RoleMeaning {
  Role role;
  const char* id;
  const char* name;
};

inline constexpr RoleMeaning kRoles[] = {
    {Role::Operator, "operator", "Оператор"},
    {Role::Master, "master", "Мастер"},
    {Role::Admin, "admin", "Администратор"},
};

static_assert(kRoles[static_cast<std::size_t>(Role::Admin)].role == Role::Admin);

constexpr const RoleMeaning& MeaningOf(Role role) {
  return kRoles[static_cast<std::size_t>(role)];
}

// The role of a journal's id; none for an id this program does not know.
inline std::optional<Role> RoleOfId(const std::string& id) {
  for (const RoleMeaning& r : kRoles) {
    if (id == r.id) return r.role;
  }
  return std::nullopt;
}

// What the clicked control says when its action is refused for want of `role`.
inline std::string RoleRefusalText(Role role) {
  return std::string("Нужна роль «") + MeaningOf(role).name + "»";
}

}  // namespace ormik

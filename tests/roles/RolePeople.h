#pragma once
// The kinds of person the roles tests sit at the console, each with its grant.

#include "RoleGrant.h"

namespace ormik::test {

// Who sits at the console, as the roles see them.
enum class Who {
  NoFile,          // no roles file
  Operator,        // a file taken, in neither group
  Master,          // in ormik-masters
  Admin,           // in ormik-admins
  MasterAndAdmin,  // in both
  Root,
  RefusedFile,      // a file not taken (wrong owner), in both groups
  RootRefusedFile,  // the same, as root
};
constexpr int kWhoCount = 8;
inline const char* const kWhoNames[kWhoCount] = {"no file",      "operator",          "master",
                                                 "admin",        "master+admin",      "root",
                                                 "refused file", "root, refused file"};

inline RolesFileVerdict Taken() {
  RolesFileVerdict file;
  file.state = RolesFileVerdict::State::Taken;
  return file;
}

inline RoleGrant GrantOf(Who who) {
  RolesFileVerdict refused;
  refused.state = RolesFileVerdict::State::Refused;
  refused.reason = "/etc/ormik/roles.conf не принят: файл принадлежит не root (uid 1000)";
  const std::vector<std::string> both{"users", "ormik-masters", "ormik-admins"};
  switch (who) {
    case Who::NoFile:
      return RoleGrant::Of({}, {1000, both});
    case Who::Operator:
      return RoleGrant::Of(Taken(), {1000, {"users", "ormik", "dialout"}});
    case Who::Master:
      return RoleGrant::Of(Taken(), {1000, {"users", "ormik-masters"}});
    case Who::Admin:
      return RoleGrant::Of(Taken(), {1000, {"ormik-admins"}});
    case Who::MasterAndAdmin:
      return RoleGrant::Of(Taken(), {1000, both});
    case Who::Root:
      return RoleGrant::Of(Taken(), {0, {"root"}});
    case Who::RefusedFile:
      return RoleGrant::Of(refused, {1000, both});
    case Who::RootRefusedFile:
      break;
  }
  return RoleGrant::Of(refused, {0, {"root"}});
}

}  // namespace ormik::test

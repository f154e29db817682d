#pragma once

#include <string>

#include "RoleGrant.h"
#include "RolesFile.h"

namespace ormik {

// The roles of the user running this process: kRolesFilePath judged, and the groups the
// process runs with (a group joined counts after logging in again). Nothing else is read:
// no option, setting or environment variable.
RoleGrant SystemRoleGrant();

// What the system says of the file at `path` (the roles file, the system-wide settings) and
// its folder. The file is opened without following a symbolic link and read through that
// one descriptor, at most kMaxRootFileBytes of it, so that what is judged is what is read.
inline constexpr std::size_t kMaxRootFileBytes = 64 * 1024;
RootFileFacts ReadRootFileFacts(const std::string& path);

// The process's effective uid and the names of its groups.
UserFacts CurrentUserFacts();

}  // namespace ormik

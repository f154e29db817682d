#pragma once

#include <string>
#include <vector>

#include "CommandLine.h"

namespace ormik {

// The settings of a console whose person may not change the scale's setup (where roles are
// set up, anyone but an Администратор): the system-wide file at `systemFile` alone, wherever
// XDG_CONFIG_DIRS points (the person sets that), taken only when root alone may have written
// it and its folder (RootFileDoubt, as the roles file) and read from the very bytes judged;
// and the user's own file, marked as theirs, so that ParseCommandLine can name the keys it
// leaves out. A file not taken is said in `problems`: the console then runs on its defaults.
std::vector<SettingEntry> ReadSettingsUnderRoles(const std::string& systemFile,
                                                 std::vector<std::string>* problems);

}  // namespace ormik

#pragma once

#include <string>

#include "CommandLine.h"
#include "RoleGrant.h"

namespace ormik {

// Who runs the console and where it finds what only root may set. The installed program's
// are fixed (main.cpp: this system's roles, kSystemSettingsFile); only a test program built
// beside it, never installed, gives others.
struct ConsoleSite {
  RoleGrant roles;
  std::string systemSettingsFile = kSystemSettingsFile;
};

// The whole program: the command line over the settings files, then --help, --version, a
// window-less command or the console's window. Where the person may not change the scale's
// setup (`site.roles`), the settings come from the system-wide file alone and the
// environment that would tune the setup is cleared first. Returns the exit status.
int ConsoleMain(int argc, char* argv[], const ConsoleSite& site);

}  // namespace ormik

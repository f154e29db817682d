// ormik-console: the operator console of the weighing and dosing controller.
#include "ConsoleMain.h"
#include "SystemRoles.h"

int main(int argc, char* argv[]) {
  // Fixed places: no option or environment variable names another roles file or
  // system-wide settings file.
  return ormik::ConsoleMain(argc, argv, {ormik::SystemRoleGrant(), ormik::kSystemSettingsFile});
}

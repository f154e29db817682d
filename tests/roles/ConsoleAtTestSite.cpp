// ormik-console as installed, save for who runs it and where it finds what only root may
// set: ORMIK_TEST_ROLES_FILE (none: no roles file), ORMIK_TEST_SYSTEM_SETTINGS and
// ORMIK_TEST_USER ("UID:GROUP,GROUP"; this process's own when not given). For the tests
// alone: never installed, never packaged, so that the installed program's places stay fixed.
#include <QString>
#include <QStringList>

#include "ConsoleMain.h"
#include "SystemRoles.h"

namespace {

ormik::UserFacts TestUser() {
  const QString given = qEnvironmentVariable("ORMIK_TEST_USER");
  if (given.isEmpty()) return ormik::CurrentUserFacts();
  ormik::UserFacts user;
  user.uid = given.section(QLatin1Char(':'), 0, 0).toUInt();
  for (const QString& group : given.section(QLatin1Char(':'), 1).split(QLatin1Char(','))) {
    user.groups.push_back(group.toStdString());
  }
  return user;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string roles = qEnvironmentVariable("ORMIK_TEST_ROLES_FILE").toStdString();
  const ormik::RolesFileVerdict file = roles.empty()
                                           ? ormik::RolesFileVerdict{}
                                           : ormik::JudgeRolesFile(ormik::ReadRootFileFacts(roles));
  return ormik::ConsoleMain(argc, argv,
                            {ormik::RoleGrant::Of(file, TestUser()),
                             qEnvironmentVariable("ORMIK_TEST_SYSTEM_SETTINGS").toStdString()});
}

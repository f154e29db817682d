/*
 * Gathers the operator's login, full name and host afresh on each call. On Unix the user database
 * comes first; the environment, then the home directory's name, serve only when it gave no login.
 */
#include "SystemOperatorIdentity.h"

#include <QDir>
#include <QSysInfo>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace ormik {

namespace {

QString LoginFromEnvironment() {
  for (const char* name : {"USER", "USERNAME", "LOGNAME"}) {
    const QString user = qEnvironmentVariable(name);
    if (!user.isEmpty()) return user;
  }
  return QDir::home().dirName();
}

}  // namespace

OperatorIdentity SystemOperatorIdentity::Current() const {
  OperatorIdentity identity;
#ifdef Q_OS_UNIX
  // The entry lives in storage that a later lookup may overwrite, so its strings are copied out
  // here.
  if (const passwd* entry = getpwuid(getuid())) {
    identity.login = entry->pw_name ? entry->pw_name : "";
    // The comment field is "Full Name,room,phone,...": the name is its first part.
    const QString gecos = QString::fromLocal8Bit(entry->pw_gecos ? entry->pw_gecos : "");
    identity.fullName = gecos.section(QLatin1Char(','), 0, 0).trimmed().toStdString();
  }
#endif
  if (identity.login.empty()) identity.login = LoginFromEnvironment().toStdString();
  identity.host = QSysInfo::machineHostName().toStdString();
  return identity;
}

}  // namespace ormik

/*
 * Builds the path of a port's journal: the file name comes from the last component of the port,
 * the folder from where the program runs. On Unix a program outside its build tree uses the
 * machine's folder; otherwise the user's data folder is taken. Nothing here creates a folder or a
 * file.
 */
#include "JournalPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ormik {

QString JournalFileName(const QString& port) {
  QString base = port;
  // For "/dev/ttyUSB0" the last slash is at 4, leaving "ttyUSB0"; with no slash the result is -1
  // and the name stays whole.
  const int slash =
      std::max(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\')));
  if (slash >= 0) base = base.mid(slash + 1);
  for (QChar& c : base) {
    const bool safe = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                      (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                      (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
                      c == QLatin1Char('_') || c == QLatin1Char('.');
    if (!safe) c = QLatin1Char('_');
  }
  // An empty port, or one that ends in a slash, leaves nothing to name the file by.
  if (base.isEmpty()) base = QStringLiteral("port");
  return QStringLiteral("journal-%1.sqlite").arg(base);
}

QString MachineJournalFolder() {
  return QStringLiteral("/var/lib/ormik");
}

bool IsInstalledLocation(const QString& executableFolder, const QString& buildTree) {
  // Both with links resolved, so that a build tree reached by another name is still it.
  const auto real = [](const QString& folder) {
    // canonicalFilePath() is empty for a path that does not exist, so the absolute path stands in.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? QDir(folder).absolutePath() : canonical);
  };
  if (executableFolder.isEmpty()) return false;
  const QString program = real(executableFolder);
  const QString tree = real(buildTree);
  // The added slash keeps a sibling out: "/a/build2" is not inside "/a/build".
  return program != tree && !program.startsWith(tree + QLatin1Char('/'));
}

bool RunsInstalled() {
  // applicationDirPath() needs the application object; without one the program counts as not
  // installed.
  if (!QCoreApplication::instance()) return false;
  return IsInstalledLocation(QCoreApplication::applicationDirPath(),
                             QStringLiteral(ORMIK_BUILD_TREE));
}

QString DefaultJournalPath(const QString& port) {
#ifdef Q_OS_UNIX
  if (RunsInstalled()) return QDir(MachineJournalFolder()).filePath(JournalFileName(port));
#endif
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  return QDir(folder).filePath(JournalFileName(port));
}

}  // namespace ormik

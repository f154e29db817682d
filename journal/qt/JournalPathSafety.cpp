/*
 * Checks a journal's path itself and then the folder that holds it, and returns the first
 * objection as a message, or an empty string when neither test objects. Outside Unix no test is
 * made.
 */
#include "JournalPathSafety.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace ormik {

QString UnsafeJournalPathReason(const QString& path) {
#ifdef Q_OS_UNIX
  const QString shown = QDir::toNativeSeparators(path);
  struct stat file {};
  // lstat describes the link itself, where stat would describe its target. A path with nothing
  // there yet goes on to the folder test.
  if (::lstat(QFile::encodeName(path).constData(), &file) == 0 && S_ISLNK(file.st_mode)) {
    return QStringLiteral(
               "путь журнала %1 — символическая ссылка (на %2): журнал по ссылке не ведётся, "
               "укажите сам файл")
        .arg(shown, QDir::toNativeSeparators(QFileInfo(path).symLinkTarget()));
  }
  const QString folder = QFileInfo(path).absolutePath();
  struct stat dir {};
  // A folder of mode 0777 is refused, one of mode 1777 passes.
  if (::stat(QFile::encodeName(folder).constData(), &dir) == 0 && (dir.st_mode & S_IWOTH) &&
      !(dir.st_mode & S_ISVTX)) {
    return QStringLiteral(
               "в папку журнала %1 может писать любой пользователь (без бита sticky): журнал "
               "в ней можно подменить, выберите другую папку")
        .arg(QDir::toNativeSeparators(folder));
  }
#else
  Q_UNUSED(path);
#endif
  return {};
}

}  // namespace ormik

/*
 * Picks the permission bits for a journal's files from its folder and applies them to a file, by
 * descriptor or by name. Both ways leave alone a file of another user or one that already has the
 * mode. Outside Unix the mode is 0600 and setting it does nothing but report success.
 */
#include "JournalFileMode.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace ormik {

namespace {

constexpr unsigned kShared = 0660;
constexpr unsigned kOwn = 0600;

}  // namespace

unsigned JournalFileMode(const QString& folder) {
#ifdef Q_OS_UNIX
  struct stat dir {};
  // A folder that cannot be examined gets the narrower 0600.
  if (::stat(QFile::encodeName(folder).constData(), &dir) == 0 && (dir.st_mode & S_ISGID)) {
    return kShared;
  }
#else
  Q_UNUSED(folder);
#endif
  return kOwn;
}

bool RestrictJournalFile(int fd, unsigned mode) {
#ifdef Q_OS_UNIX
  struct stat file {};
  if (::fstat(fd, &file) != 0) return false;
  // The mask 07777 takes in the setuid, setgid and sticky bits, so 02660 differs from 0660 and is
  // reset.
  if (file.st_uid != ::geteuid() || (file.st_mode & 07777) == mode) return true;
  return ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
#else
  Q_UNUSED(fd);
  Q_UNUSED(mode);
  return true;
#endif
}

bool RestrictJournalFile(const QString& path, unsigned mode) {
#ifdef Q_OS_UNIX
  // By name, never through a descriptor: closing one would drop the locks SQLite's
  // connections in this process hold on the same file.
  const QByteArray name = QFile::encodeName(path);
  struct stat file {};
  if (::lstat(name.constData(), &file) != 0) return errno == ENOENT;
  if (!S_ISREG(file.st_mode)) return false;
  if (file.st_uid != ::geteuid() || (file.st_mode & 07777) == mode) return true;
  return ::chmod(name.constData(), static_cast<mode_t>(mode)) == 0;
#else
  Q_UNUSED(path);
  Q_UNUSED(mode);
  return true;
#endif
}

}  // namespace ormik

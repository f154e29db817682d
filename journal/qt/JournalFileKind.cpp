/*
 * Classifies a file by its type, size and first 16 bytes, and asks an open database which tables
 * it holds. The two classifiers apply the same tests in the same order, one from a path and the
 * other from a descriptor. The table check works through a connection that the caller has already
 * opened.
 */
#include "JournalFileKind.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ormik {

namespace {

// The 16 bytes every SQLite 3 database begins with.
constexpr char kSqliteHeader[] = "SQLite format 3";  // and its terminating zero
// sizeof counts the terminating zero too: 15 characters and the zero make 16.
constexpr qint64 kSqliteHeaderSize = sizeof kSqliteHeader;

}  // namespace

JournalFileKind JournalFileKindAt(const QString& path) {
  const QFileInfo info(path);
  // exists() follows links, so a dangling link would look absent; it goes on to the isFile() test
  // and becomes Other.
  if (!info.exists() && !info.isSymLink()) return JournalFileKind::Absent;
  if (!info.isFile()) return JournalFileKind::Other;
  if (info.size() == 0) return JournalFileKind::Empty;
  QFile file(path);
  // Unreadable: whatever it is, the open that follows reports it; it is not moved.
  if (!file.open(QIODevice::ReadOnly)) return JournalFileKind::Other;
  const QByteArray head = file.read(kSqliteHeaderSize);
  // A file shorter than 16 bytes gives a shorter array, which compares unequal and so is Other.
  return head == QByteArray(kSqliteHeader, kSqliteHeaderSize) ? JournalFileKind::Database
                                                              : JournalFileKind::Other;
}

JournalFileKind JournalFileKindOf(int fd) {
#ifdef Q_OS_UNIX
  struct stat file {};
  if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) return JournalFileKind::Other;
  if (file.st_size == 0) return JournalFileKind::Empty;
  char head[kSqliteHeaderSize] = {};
  // pread leaves the descriptor's own offset where it was.
  const ssize_t got = ::pread(fd, head, sizeof head, 0);
  return got == kSqliteHeaderSize &&
                 QByteArray(head, sizeof head) == QByteArray(kSqliteHeader, kSqliteHeaderSize)
             ? JournalFileKind::Database
             : JournalFileKind::Other;
#else
  Q_UNUSED(fd);
  return JournalFileKind::Other;
#endif
}

bool IsAnotherProgramsDatabase(const QSqlDatabase& db) {
  QSqlQuery query(db);
  // The underscore is escaped because LIKE takes a bare one as any character. Two tables, neither
  // named records, give 2 and 0, hence true; no tables give 0 and 0, hence false, with coalesce
  // replacing the NULL of an empty sum.
  if (!query.exec(QStringLiteral("SELECT count(*), coalesce(sum(name = 'records'), 0) FROM "
                                 "sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                 "'sqlite\\_%' ESCAPE '\\'")) ||
      !query.next()) {
    return false;
  }
  return query.value(0).toInt() > 0 && query.value(1).toInt() == 0;
}

}  // namespace ormik

/*
 * Opens SQLite connections through Qt with settings that depend on the mode, and wraps
 * transactions so that leaving a scope undoes unfinished work. Qt's registry holds the connection
 * under name_, and the methods look it up there instead of keeping a handle. open() registers or
 * reuses the entry, close() leaves it registered, and the destructor removes it.
 */
#include "JournalConnection.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

namespace ormik {

namespace {

QString UniqueName(const char* role) {
  // Connection names are shared by the whole process, so the counter is atomic for connections
  // made on different threads.
  static std::atomic<int> counter{0};
  return QStringLiteral("ormik-journal-%1-%2").arg(QLatin1String(role)).arg(++counter);
}

bool Exec(const QSqlDatabase& db, const QString& sql, QSqlError* error) {
  QSqlQuery query(db);
  if (query.exec(sql)) return true;
  if (error) *error = query.lastError();
  return false;
}

}  // namespace

JournalConnection::JournalConnection(QString path, Mode mode, const char* role, int busyTimeoutMs)
    : path_(std::move(path)), mode_(mode), name_(UniqueName(role)), busyTimeoutMs_(busyTimeoutMs) {}

JournalConnection::JournalConnection(QString path, Mode mode, QString name)
    : path_(std::move(path)), mode_(mode), name_(std::move(name)) {}

JournalConnection::~JournalConnection() {
  close();
  // Copies from database() must be gone by now: Qt warns and their queries stop working if one
  // outlives the removal.
  if (QSqlDatabase::contains(name_)) QSqlDatabase::removeDatabase(name_);
}

bool JournalConnection::open(QString* error) {
  if (isOpen()) return true;
  lastError_ = QSqlError();
  const bool mine = mode_ == Mode::Writer || mode_ == Mode::Inspect;
  // Without this check SQLite would create an empty file for ReadWrite.
  if (!mine && !QFileInfo(path_).isFile()) {
    if (error) *error = QStringLiteral("журнал не найден: %1").arg(path_);
    return false;
  }
  // `false` keeps Qt from opening the connection by itself before the path and options are set.
  QSqlDatabase db = QSqlDatabase::contains(name_)
                        ? QSqlDatabase::database(name_, false)
                        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
  db.setDatabaseName(path_);
  if (!mine) {
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs_);
    if (mode_ == Mode::ReadOnly) options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
  }
  if (!db.open()) {
    lastError_ = db.lastError();
    if (error) {
      *error = QStringLiteral("журнал не открывается: %1 (%2)").arg(path_, db.lastError().text());
    }
    return false;
  }
  QString why;
  if (!setPragmas(db, &why)) {
    if (error) *error = QStringLiteral("журнал не открывается: %1 (%2)").arg(path_, why);
    db.close();
    return false;
  }
  return true;
}

bool JournalConnection::setPragmas(QSqlDatabase& db, QString* why) {
  switch (mode_) {
    case Mode::Inspect:
      return true;
    case Mode::Writer: {
      QSqlQuery query(db);
      // SQLite answers with the mode now in force and may keep the old one without an error, so
      // the answer itself is compared.
      if (!query.exec(QStringLiteral("PRAGMA journal_mode = WAL")) || !query.next() ||
          query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        lastError_ = query.lastError();
        *why = lastError_.isValid() ? lastError_.text() : QStringLiteral("WAL");
        return false;
      }
      if (!query.exec(QStringLiteral("PRAGMA synchronous = FULL"))) {
        lastError_ = query.lastError();
        *why = lastError_.text();
        return false;
      }
      return true;
    }
    case Mode::ReadOnly:
    case Mode::ReadWrite:
      break;
  }
  // ReadWrite skips query_only, which would refuse its writes.
  const bool set =
      Exec(db, QStringLiteral("PRAGMA wal_autocheckpoint = 0"), &lastError_) &&
      (mode_ == Mode::ReadWrite || Exec(db, QStringLiteral("PRAGMA query_only = 1"), &lastError_));
  if (!set) *why = lastError_.text();
  return set;
}

bool JournalConnection::isOpen() const {
  return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

void JournalConnection::close() {
  if (!QSqlDatabase::contains(name_)) return;
  QSqlDatabase::database(name_, false).close();
}

QSqlDatabase JournalConnection::database() const {
  return QSqlDatabase::database(name_, false);
}

JournalTransaction::JournalTransaction(const QSqlDatabase& db, bool immediate) : db_(db) {
  // A plain BEGIN takes no lock yet; the view of the file is fixed by the first read.
  begun_ = Exec(db_, immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"),
                &sqlError_);
}

JournalTransaction::~JournalTransaction() {
  if (begun_ && !done_) Exec(db_, QStringLiteral("ROLLBACK"), nullptr);
}

bool JournalTransaction::commit() {
  if (!begun_ || done_) return false;
  // A failed COMMIT leaves done_ false, so it can be tried again, and otherwise the destructor
  // rolls back.
  if (!Exec(db_, QStringLiteral("COMMIT"), &sqlError_)) return false;
  done_ = true;
  return true;
}

}  // namespace ormik

#include "JournalConnection.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

namespace ormik {

namespace {

QString UniqueName(const char* role) {
  static std::atomic<int> counter{0};
  return QStringLiteral("ormik-journal-%1-%2").arg(QLatin1String(role)).arg(++counter);
}

bool Exec(const QSqlDatabase& db, const QString& sql, QString* error) {
  QSqlQuery query(db);
  if (query.exec(sql)) return true;
  if (error) *error = query.lastError().text();
  return false;
}

}  // namespace

JournalConnection::JournalConnection(QString path, Mode mode, const char* role, int busyTimeoutMs)
    : path_(std::move(path)), mode_(mode), name_(UniqueName(role)), busyTimeoutMs_(busyTimeoutMs) {}

JournalConnection::~JournalConnection() {
  close();
  if (QSqlDatabase::contains(name_)) QSqlDatabase::removeDatabase(name_);
}

bool JournalConnection::open(QString* error) {
  if (isOpen()) return true;
  if (!QFileInfo(path_).isFile()) {
    if (error) *error = QStringLiteral("журнал не найден: %1").arg(path_);
    return false;
  }
  QSqlDatabase db = QSqlDatabase::contains(name_)
                        ? QSqlDatabase::database(name_, false)
                        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
  db.setDatabaseName(path_);
  QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs_);
  if (mode_ == Mode::ReadOnly) options += QStringLiteral(";QSQLITE_OPEN_READONLY");
  db.setConnectOptions(options);
  if (!db.open()) {
    if (error) {
      *error = QStringLiteral("журнал не открывается: %1 (%2)").arg(path_, db.lastError().text());
    }
    return false;
  }
  QString why;
  const bool set =
      Exec(db, QStringLiteral("PRAGMA wal_autocheckpoint = 0"), &why) &&
      (mode_ == Mode::ReadWrite || Exec(db, QStringLiteral("PRAGMA query_only = 1"), &why));
  if (!set) {
    if (error) *error = QStringLiteral("журнал не открывается: %1 (%2)").arg(path_, why);
    db.close();
    return false;
  }
  return true;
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
  begun_ =
      Exec(db_, immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"), &error_);
}

JournalTransaction::~JournalTransaction() {
  if (begun_ && !done_) Exec(db_, QStringLiteral("ROLLBACK"), nullptr);
}

bool JournalTransaction::commit() {
  if (!begun_ || done_) return false;
  if (!Exec(db_, QStringLiteral("COMMIT"), &error_)) return false;
  done_ = true;
  return true;
}

}  // namespace ormik

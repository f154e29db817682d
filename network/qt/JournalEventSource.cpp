#include "JournalEventSource.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>

#include "NetworkTrace.h"

namespace ormik {

namespace {

QString UniqueName(const char* role) {
  static std::atomic<int> counter{0};
  return QStringLiteral("ormik-network-%1-%2").arg(QLatin1String(role)).arg(++counter);
}

void Remove(const QString& name) {
  if (!QSqlDatabase::contains(name)) return;
  {
    QSqlDatabase db = QSqlDatabase::database(name, false);
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
}

}  // namespace

JournalEventSource::JournalEventSource(QString path, QString consumer)
    : path_(std::move(path)),
      consumer_(std::move(consumer)),
      readerName_(UniqueName("reader")),
      writerName_(UniqueName("acks")) {}

JournalEventSource::~JournalEventSource() {
  readQuery_.reset();
  saveQuery_.reset();
  Remove(readerName_);
  Remove(writerName_);
}

bool JournalEventSource::OpenReader() {
  if (QSqlDatabase::contains(readerName_) && QSqlDatabase::database(readerName_, false).isOpen()) {
    return true;
  }
  QSqlDatabase db = QSqlDatabase::contains(readerName_)
                        ? QSqlDatabase::database(readerName_, false)
                        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), readerName_);
  db.setDatabaseName(path_);
  db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
  if (!db.open()) {
    qCDebug(lcNetwork) << "journal not readable:" << db.lastError().text();
    return false;
  }
  return true;
}

bool JournalEventSource::OpenWriter() {
  if (QSqlDatabase::contains(writerName_) && QSqlDatabase::database(writerName_, false).isOpen()) {
    return true;
  }
  QSqlDatabase db = QSqlDatabase::contains(writerName_)
                        ? QSqlDatabase::database(writerName_, false)
                        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), writerName_);
  db.setDatabaseName(path_);
  db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
  if (!db.open()) return false;
  QSqlQuery query(db);
  // Not synced: see the class comment.
  query.exec(QStringLiteral("PRAGMA synchronous = OFF"));
  return true;
}

std::vector<StoredEvent> JournalEventSource::ReadAfter(std::int64_t afterSeq, std::size_t max) {
  std::vector<StoredEvent> out;
  if (!OpenReader()) return out;
  if (!readQuery_) {
    readQuery_ = std::make_unique<QSqlQuery>(QSqlDatabase::database(readerName_, false));
    if (!readQuery_->prepare(
            QStringLiteral("SELECT seq, utc_ms, utc_offset_s, kind, fields, "
                           "hash FROM records WHERE seq > ? ORDER BY seq LIMIT ?"))) {
      qCDebug(lcNetwork) << "journal not readable:" << readQuery_->lastError().text();
      readQuery_.reset();
      return out;
    }
  }
  QSqlQuery& query = *readQuery_;
  query.bindValue(0, static_cast<qlonglong>(afterSeq));
  query.bindValue(1, static_cast<qlonglong>(max));
  if (!query.exec()) {
    qCDebug(lcNetwork) << "journal read failed:" << query.lastError().text();
    return out;
  }
  while (query.next()) {
    StoredEvent event;
    event.seq = query.value(0).toLongLong();
    event.at.utcMs = query.value(1).toLongLong();
    event.at.utcOffsetS = query.value(2).toInt();
    event.kind = query.value(3).toString().toStdString();
    event.fieldsJson = query.value(4).toString().toStdString();
    event.hash = query.value(5).toString().toStdString();
    out.push_back(std::move(event));
  }
  query.finish();  // ends the read, so the journal's checkpoints are not held back
  return out;
}

std::int64_t JournalEventSource::LastSeq() {
  if (!OpenReader()) return 0;
  QSqlQuery query(QSqlDatabase::database(readerName_, false));
  if (!query.exec(QStringLiteral("SELECT coalesce(max(seq), 0) FROM records")) || !query.next()) {
    return 0;
  }
  return query.value(0).toLongLong();
}

std::int64_t JournalEventSource::Load() {
  if (!OpenReader()) return 0;
  QSqlQuery query(QSqlDatabase::database(readerName_, false));
  query.prepare(QStringLiteral("SELECT acked_seq FROM publish_state WHERE consumer = ?"));
  query.addBindValue(consumer_);
  if (!query.exec() || !query.next()) return 0;
  return query.value(0).toLongLong();
}

bool JournalEventSource::Save(std::int64_t ackedSeq) {
  if (!OpenWriter()) return false;
  if (!saveQuery_) {
    saveQuery_ = std::make_unique<QSqlQuery>(QSqlDatabase::database(writerName_, false));
    if (!saveQuery_->prepare(QStringLiteral(
            "INSERT INTO publish_state (consumer, acked_seq) VALUES (?, ?) "
            "ON CONFLICT (consumer) DO UPDATE SET acked_seq = excluded.acked_seq"))) {
      saveQuery_.reset();
      return false;
    }
  }
  QSqlQuery& query = *saveQuery_;
  query.bindValue(0, consumer_);
  query.bindValue(1, static_cast<qlonglong>(ackedSeq));
  if (!query.exec()) {
    qCDebug(lcNetwork) << "acknowledged seq not kept yet:" << query.lastError().text();
    return false;
  }
  return true;
}

}  // namespace ormik

#include "JournalStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "ChainHash.h"
#include "JournalChain.h"
#include "JournalJson.h"
#include "JournalSchema.h"

namespace ormik {

namespace {

// SQLite's primary result codes that mean something to the operator.
constexpr int kSqlitePerm = 3;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteIoErr = 10;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteFull = 13;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteNotADb = 26;

int SqliteCode(const QSqlError& error) {
  bool ok = false;
  const int code = error.nativeErrorCode().toInt(&ok);
  return ok ? (code & 0xFF) : -1;
}

JournalFault FaultOf(const QSqlError& error) {
  return JournalFaultFromSql(SqliteCode(error), error.text());
}

bool IsDamage(const QSqlError& error) {
  const int code = SqliteCode(error);
  return code == kSqliteNotADb || code == kSqliteCorrupt;
}

// A free name for a damaged file beside it: journal.sqlite.damaged-20261215-080005[-2].
QString SetAsideName(const QString& path) {
  const QString base = path + QStringLiteral(".damaged-") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString name = base;
  for (int n = 2; QFileInfo::exists(name); ++n) name = base + QLatin1Char('-') + QString::number(n);
  return name;
}

}  // namespace

JournalFault JournalFaultFromSql(int sqliteCode, const QString& text) {
  switch (sqliteCode) {
    case kSqliteFull:
      return {JournalProblem::DiskFull, text};
    case kSqliteReadOnly:
    case kSqlitePerm:
      return {JournalProblem::ReadOnly, text};
    case kSqliteCantOpen:
      return {JournalProblem::ReadOnly, text};
    default:
      break;
  }
  if (text.contains(QLatin1String("database or disk is full"))) {
    return {JournalProblem::DiskFull, text};
  }
  return {JournalProblem::Other, text};
}

JournalStore::JournalStore(QString path, QString connectionName)
    : path_(std::move(path)), connectionName_(std::move(connectionName)) {}

JournalStore::~JournalStore() {
  Close();
  lock_.reset();
}

bool JournalStore::TakeLock(JournalFault& fault) {
  if (lock_ && lock_->isLocked()) return true;
  const QString folder = QFileInfo(path_).absolutePath();
  if (!QDir().mkpath(folder)) {
    fault = {JournalProblem::NoFolder, folder};
    return false;
  }
  lock_ = std::make_unique<QLockFile>(path_ + QStringLiteral(".lock"));
  // Never stale by age: a console may keep its journal for months. A lock whose process
  // is gone (killed, crashed) is recognised as stale all the same.
  lock_->setStaleLockTime(0);
  if (lock_->tryLock(0)) return true;
  switch (lock_->error()) {
    case QLockFile::LockFailedError:
      fault = {JournalProblem::Busy, path_};
      break;
    case QLockFile::PermissionError:
      fault = {JournalProblem::ReadOnly, folder};
      break;
    default:
      fault = {JournalProblem::Other, QStringLiteral("lock file %1.lock").arg(path_)};
  }
  lock_.reset();
  return false;
}

bool JournalStore::Connect(JournalFault& fault) {
  {
    QSqlDatabase db = QSqlDatabase::contains(connectionName_)
                          ? QSqlDatabase::database(connectionName_, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db.setDatabaseName(path_);
    if (!db.open()) {
      fault = FaultOf(db.lastError());
      return false;
    }
  }
  connected_ = true;
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  QSqlQuery query(db);
  if (!query.exec(QStringLiteral("PRAGMA journal_mode = WAL")) || !query.next() ||
      query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
    fault = query.lastError().isValid() ? FaultOf(query.lastError())
                                        : JournalFault{JournalProblem::ReadOnly, path_};
    return false;
  }
  if (!query.exec(QStringLiteral("PRAGMA synchronous = FULL"))) {
    fault = FaultOf(query.lastError());
    return false;
  }
  return true;
}

bool JournalStore::CheckOrSetAside(JournalOpened& opened) {
  if (!QFileInfo::exists(path_)) return true;
  QString why;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db.setDatabaseName(path_);
    const bool isOpen = db.open();
    QSqlQuery query(db);
    if (!isOpen) {
      opened.fault = FaultOf(db.lastError());
    } else if (!query.exec(QStringLiteral("PRAGMA quick_check"))) {
      if (IsDamage(query.lastError())) {
        why = QStringLiteral("не является базой данных");
      } else {
        opened.fault = FaultOf(query.lastError());
      }
    } else {
      QStringList problems;
      while (query.next()) problems << query.value(0).toString();
      if (problems != QStringList{QStringLiteral("ok")}) {
        why = QStringLiteral("не прошёл проверку целостности");
      }
    }
  }
  Close();
  if (opened.fault.problem != JournalProblem::None) return false;
  if (why.isEmpty()) return true;

  const QString aside = SetAsideName(path_);
  if (!QFile::rename(path_, aside)) {
    opened.fault = {JournalProblem::ReadOnly, QFileInfo(path_).absolutePath()};
    return false;
  }
  // The write-ahead log and its index belong to the old file and go with it.
  for (const char* suffix : {"-wal", "-shm"}) {
    const QString companion = path_ + QLatin1String(suffix);
    if (QFileInfo::exists(companion)) QFile::rename(companion, aside + QLatin1String(suffix));
  }
  opened.setAsidePath = aside;
  opened.setAsideReason = why;
  return true;
}

bool JournalStore::ReadLast(JournalOpened& opened) {
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  QSqlQuery query(db);
  // The last two: a chain_start added by the migration says nothing about the last run.
  if (!query.exec(QStringLiteral("SELECT seq, utc_ms, utc_offset_s, kind, hash FROM records "
                                 "ORDER BY seq DESC LIMIT 2"))) {
    opened.fault = FaultOf(query.lastError());
    return false;
  }
  lastSeq_ = 0;
  lastHash_ = ChainGenesis();
  bool first = true;
  while (query.next()) {
    const QString kind = query.value(3).toString();
    if (first) {
      lastSeq_ = query.value(0).toLongLong();
      if (!query.value(4).isNull()) lastHash_ = query.value(4).toString().toStdString();
      first = false;
      if (kind == QLatin1String(kChainStartKind)) continue;
    }
    if (kind != QLatin1String("program_stop")) {
      JournalRules::UncleanEnd end;
      end.lastSeq = query.value(0).toLongLong();
      end.lastAt.utcMs = query.value(1).toLongLong();
      end.lastAt.utcOffsetS = query.value(2).toInt();
      opened.uncleanEnd = end;
    }
    break;
  }
  opened.lastSeq = lastSeq_;
  return ResumeEpisodes(opened);
}

bool JournalStore::ResumeEpisodes(JournalOpened& opened) {
  episodes_ = EpisodeLinker();
  QSqlQuery query(QSqlDatabase::database(connectionName_, false));
  query.setForwardOnly(true);
  if (!query.exec(QStringLiteral(
          "SELECT seq, kind, fields FROM records WHERE kind IN ('alarm_begin', 'alarm') AND "
          "seq > (SELECT coalesce(max(seq), 0) FROM records WHERE kind = 'program_start') "
          "ORDER BY seq"))) {
    opened.fault = FaultOf(query.lastError());
    return false;
  }
  while (query.next()) {
    JournalRecord r;
    r.seq = query.value(0).toLongLong();
    r.kind = query.value(1).toString().toStdString();
    FieldsFromJson(query.value(2).toString().toStdString(), r.fields);
    episodes_.Take(r);
  }
  return true;
}

JournalOpened JournalStore::Open() {
  JournalOpened opened;
  Close();
  if (!TakeLock(opened.fault)) return opened;
  if (!CheckOrSetAside(opened)) return opened;
  if (Connect(opened.fault) && Prepare(opened)) {
    uncertain_ = false;
    opened.ok = true;
  } else {
    Close();
  }
  return opened;
}

bool JournalStore::Prepare(JournalOpened& opened) {
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  const int version = JournalSchemaVersion(db);
  if (version > kJournalSchemaVersion) {
    opened.fault = {JournalProblem::NewerVersion, QString::number(version)};
    return false;
  }
  QString error;
  if (!MigrateJournalSchema(db, &error)) {
    opened.fault = FaultOf(db.lastError());
    if (opened.fault.detail.trimmed().isEmpty()) opened.fault.detail = error;
    return false;
  }
  return ReadLast(opened);
}

void JournalStore::Close() {
  if (QSqlDatabase::contains(connectionName_)) {
    {
      QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
  }
  connected_ = false;
}

std::int64_t JournalStore::StoredSince(std::int64_t seq, std::string& lastHash) {
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  QSqlQuery query(db);
  if (!query.exec(QStringLiteral("SELECT seq, hash FROM records ORDER BY seq DESC LIMIT 1")))
    return -1;
  if (!query.next()) return 0;
  const std::int64_t last = query.value(0).toLongLong();
  if (last <= seq) return 0;
  lastHash = query.value(1).toString().toStdString();
  return last - seq;
}

bool JournalStore::Append(std::vector<JournalRecord>& records, JournalFault& fault) {
  if (!connected_) {
    fault = {JournalProblem::Other, QStringLiteral("not open")};
    return false;
  }
  // SQLite goes on writing into a removed file; nobody could ever read that.
  if (!QFileInfo::exists(path_)) {
    fault = {JournalProblem::FileGone, path_};
    Close();
    return false;
  }
  std::size_t first = 0;
  if (uncertain_) {
    // A commit reported as failed may still have reached the disk: those records are
    // the front of this batch, since the writer puts a failed batch back in front.
    std::string storedHash = lastHash_;
    const std::int64_t already = StoredSince(lastSeq_, storedHash);
    if (already < 0) {
      fault = {JournalProblem::Other, QStringLiteral("cannot read the last sequence number")};
      return false;
    }
    first = std::min(records.size(), static_cast<std::size_t>(already));
    for (std::size_t i = 0; i < first; ++i)
      records[i].seq = lastSeq_ + 1 + static_cast<std::int64_t>(i);
    lastSeq_ += static_cast<std::int64_t>(first);
    lastHash_ = storedHash;
    uncertain_ = false;
  }

  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  QSqlQuery query(db);
  if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
    fault = FaultOf(query.lastError());
    return false;
  }
  auto fail = [&](const QSqlError& error) {
    fault = FaultOf(error);
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    for (std::size_t i = first; i < records.size(); ++i) records[i].seq = 0;
    uncertain_ = true;
    return false;
  };
  QSqlQuery insert(db);
  if (!insert.prepare(QStringLiteral("INSERT INTO records (seq, utc_ms, utc_offset_s, kind, "
                                     "fields, hash) VALUES (?, ?, ?, ?, ?, ?)"))) {
    return fail(insert.lastError());
  }
  std::int64_t seq = lastSeq_;
  // Kept only when the commit succeeds: a batch that fails is stored again as it was.
  EpisodeLinker episodes = episodes_;
  for (std::size_t i = 0; i < first; ++i) episodes.Take(records[i]);
  // The chain's links are made here, on the writer's thread, as the records are numbered
  // and linked to their episodes: the hash covers the fields as stored.
  std::string hash = lastHash_;
  std::string bytes;
  for (std::size_t i = first; i < records.size(); ++i) {
    JournalRecord& record = records[i];
    record.seq = ++seq;
    episodes.Take(record);
    // Hashed as stored: text that is not valid UTF-8 is mended on its way into the file.
    const QString fields = QString::fromStdString(FieldsToJson(record.fields));
    const QByteArray storedFields = fields.toUtf8();
    if (chained_) {
      ChainBytes(bytes, hash, record.seq, record.at.utcMs, record.at.utcOffsetS, record.kind,
                 std::string_view(storedFields.constData(),
                                  static_cast<std::size_t>(storedFields.size())));
      hash = ChainSha256(bytes);
    }
    insert.bindValue(0, QVariant::fromValue<qlonglong>(record.seq));
    insert.bindValue(1, QVariant::fromValue<qlonglong>(record.at.utcMs));
    insert.bindValue(2, record.at.utcOffsetS);
    insert.bindValue(3, QString::fromStdString(record.kind));
    insert.bindValue(4, fields);
    insert.bindValue(5, chained_ ? QVariant(QString::fromLatin1(
                                       hash.data(), static_cast<qsizetype>(hash.size())))
                                 : QVariant());
    if (!insert.exec()) return fail(insert.lastError());
  }
  insert.finish();
  if (!query.exec(QStringLiteral("COMMIT"))) return fail(query.lastError());
  lastSeq_ = seq;
  lastHash_ = hash;
  episodes_ = std::move(episodes);
  return true;
}

bool JournalStore::AppendSamples(const std::vector<TrendSample>& samples, std::int64_t keepFromMs,
                                 JournalFault& fault) {
  if (!connected_) {
    fault = {JournalProblem::Other, QStringLiteral("not open")};
    return false;
  }
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  QSqlQuery query(db);
  if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
    fault = FaultOf(query.lastError());
    return false;
  }
  auto fail = [&](const QSqlError& error) {
    fault = FaultOf(error);
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    return false;
  };
  QSqlQuery insert(db);
  // A second stored twice (a retry after a commit that did reach the disk) is replaced.
  if (!insert.prepare(QStringLiteral("INSERT OR REPLACE INTO samples (utc_ms, min, max, last, "
                                     "sum, dosing, link_up) VALUES (?, ?, ?, ?, ?, ?, ?)"))) {
    return fail(insert.lastError());
  }
  const QVariant null;
  for (const TrendSample& s : samples) {
    insert.bindValue(0, QVariant::fromValue<qlonglong>(s.utcMs));
    insert.bindValue(1, s.hasWeight ? QVariant(s.min) : null);
    insert.bindValue(2, s.hasWeight ? QVariant(s.max) : null);
    insert.bindValue(3, s.hasWeight ? QVariant(s.last) : null);
    insert.bindValue(4, s.hasSum ? QVariant(s.sum) : null);
    insert.bindValue(5, s.dosing ? 1 : 0);
    insert.bindValue(6, s.linkUp ? 1 : 0);
    if (!insert.exec()) return fail(insert.lastError());
  }
  insert.finish();
  QSqlQuery prune(db);
  prune.prepare(QStringLiteral("DELETE FROM samples WHERE utc_ms < ?"));
  prune.bindValue(0, QVariant::fromValue<qlonglong>(keepFromMs));
  if (!prune.exec()) return fail(prune.lastError());
  if (!query.exec(QStringLiteral("COMMIT"))) return fail(query.lastError());
  return true;
}

}  // namespace ormik

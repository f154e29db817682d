#include "JournalSchema.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <vector>

#include "ChainHash.h"
#include "JournalChain.h"
#include "JournalConnection.h"
#include "JournalJson.h"
#include "JournalKinds.h"

namespace ormik {

namespace {

// Step N brings version N-1 to version N: its statements, run in one transaction. Each
// makes only what is not there yet, so a step run again on a file that has it (its
// user_version set back) changes nothing.
const std::vector<std::vector<const char*>> kSteps = {
    // 1: the records, append-only, and the publishers' progress.
    {
        "CREATE TABLE IF NOT EXISTS records ("
        "  seq INTEGER PRIMARY KEY,"
        "  utc_ms INTEGER NOT NULL,"
        "  utc_offset_s INTEGER NOT NULL,"
        "  kind TEXT NOT NULL,"
        "  fields TEXT NOT NULL)",
        "CREATE INDEX IF NOT EXISTS records_time ON records (utc_ms)",
        "CREATE INDEX IF NOT EXISTS records_kind_time ON records (kind, utc_ms)",
        "CREATE TRIGGER IF NOT EXISTS records_no_update BEFORE UPDATE ON records"
        "  BEGIN SELECT RAISE(ABORT, 'journal records are never changed'); END",
        "CREATE TRIGGER IF NOT EXISTS records_no_delete BEFORE DELETE ON records"
        "  BEGIN SELECT RAISE(ABORT, 'journal records are never deleted'); END",
        "CREATE TABLE IF NOT EXISTS publish_state ("
        "  consumer TEXT PRIMARY KEY,"
        "  acked_seq INTEGER NOT NULL DEFAULT 0)",
    },
    // 2: the weight trend's seconds, and paging one kind by sequence number.
    {
        "CREATE TABLE IF NOT EXISTS samples ("
        "  utc_ms INTEGER PRIMARY KEY,"
        "  min REAL,"
        "  max REAL,"
        "  last REAL,"
        "  sum REAL,"
        "  dosing INTEGER NOT NULL,"
        "  link_up INTEGER NOT NULL)",
        "CREATE INDEX IF NOT EXISTS records_kind_seq ON records (kind, seq)",
    },
    // 3: the journal's own facts: its stream, a random id new with every new file, so that
    // a consumer tells a fresh journal's seq 1 from this one's.
    {
        "CREATE TABLE IF NOT EXISTS journal_meta ("
        "  key TEXT PRIMARY KEY,"
        "  value TEXT NOT NULL)",
        "INSERT OR IGNORE INTO journal_meta (key, value) "
        "VALUES ('stream', lower(hex(randomblob(16))))",
    },
    // 4: the hash chain (the column is added by AddChain, which looks whether it is there);
    // the records before it stay as they are, unchained.
    {},
};

// SQLite's primary result codes of a file that cannot be written now but may be later.
bool IsPassing(const QSqlError& error) {
  bool ok = false;
  const int code = error.nativeErrorCode().toInt(&ok) & 0xFF;
  if (!ok) return false;
  constexpr int kPerm = 3, kBusy = 5, kLocked = 6, kNoMem = 7, kReadOnly = 8, kIoErr = 10,
                kFull = 13, kCantOpen = 14;
  for (const int passing : {kPerm, kBusy, kLocked, kNoMem, kReadOnly, kIoErr, kFull, kCantOpen}) {
    if (code == passing) return true;
  }
  return false;
}

// The last statement's error, for telling a file that cannot be migrated from one that
// cannot be written just now.
thread_local QSqlError lastError;

bool Exec(QSqlDatabase& db, const QString& sql, QString* error) {
  QSqlQuery query(db);
  if (query.exec(sql)) return true;
  lastError = query.lastError();
  if (error) *error = query.lastError().text();
  return false;
}

// A journal with records starts its chain with a record that says so, names the last
// record before it and carries the journal's stream id, so that the chain itself says
// whose records these are.
bool StartChain(QSqlDatabase& db, QString* error) {
  QSqlQuery last(db);
  if (!last.exec(QStringLiteral("SELECT seq, utc_ms FROM records ORDER BY seq DESC LIMIT 1"))) {
    lastError = last.lastError();
    if (error) *error = last.lastError().text();
    return false;
  }
  // An empty journal is chained from its first record on.
  if (!last.next()) return true;
  const std::int64_t lastSeq = last.value(0).toLongLong();
  const std::int64_t lastMs = last.value(1).toLongLong();
  last.finish();
  const QDateTime now = QDateTime::currentDateTime();
  // Never before the last record, whatever the clock says now.
  const std::int64_t utcMs = std::max<std::int64_t>(now.toMSecsSinceEpoch(), lastMs);
  const int offsetS = now.offsetFromUtc();
  const std::int64_t seq = lastSeq + 1;
  const std::string kind = kind::kChainStart;
  const std::string stream = JournalStreamId(db);
  const std::string fields = FieldsToJson(
      {{"reason", std::string("migration")}, {"last_unchained_seq", lastSeq}, {"stream", stream}});
  std::string bytes;
  ChainBytes(bytes, ChainGenesis(), seq, utcMs, offsetS, kind, fields);
  QSqlQuery insert(db);
  insert.prepare(
      QStringLiteral("INSERT INTO records (seq, utc_ms, utc_offset_s, kind, fields, "
                     "hash) VALUES (?, ?, ?, ?, ?, ?)"));
  insert.addBindValue(QVariant::fromValue<qlonglong>(seq));
  insert.addBindValue(QVariant::fromValue<qlonglong>(utcMs));
  insert.addBindValue(offsetS);
  insert.addBindValue(QString::fromStdString(kind));
  insert.addBindValue(QString::fromStdString(fields));
  insert.addBindValue(QString::fromStdString(ChainSha256(bytes)));
  if (insert.exec()) return true;
  lastError = insert.lastError();
  if (error) *error = insert.lastError().text();
  return false;
}

// Adds the hash column and starts the chain, unless the column is there already: then the
// chain began long ago (only the version number was set back) and goes on as it is.
bool AddChain(QSqlDatabase& db, QString* error) {
  JournalShape shape;
  if (!ReadJournalShape(db, shape)) {
    if (error) *error = db.lastError().text();
    return false;
  }
  if (shape.hash) return true;
  return Exec(db, QStringLiteral("ALTER TABLE records ADD COLUMN hash TEXT"), error) &&
         StartChain(db, error);
}

bool RunStep(QSqlDatabase& db, int version, QString* error) {
  // Rolled back as it goes out of scope uncommitted.
  JournalTransaction step(db, true);
  const auto failed = [&] {
    lastError = step.sqlError();
    if (error) *error = step.error();
    return false;
  };
  if (!step.begun()) return failed();
  for (const char* statement : kSteps[static_cast<std::size_t>(version - 1)]) {
    if (!Exec(db, QString::fromLatin1(statement), error)) return false;
  }
  if (version == kChainSchemaVersion && !AddChain(db, error)) return false;
  if (!Exec(db, QStringLiteral("PRAGMA user_version = %1").arg(version), error)) return false;
  if (!step.commit()) return failed();
  return true;
}

}  // namespace

std::string JournalStreamId(QSqlDatabase& db) {
  QSqlQuery query(db);
  if (!query.exec(QStringLiteral("SELECT value FROM journal_meta WHERE key = 'stream'")) ||
      !query.next()) {
    return {};
  }
  return query.value(0).toString().toStdString();
}

int JournalSchemaVersion(QSqlDatabase& db) {
  QSqlQuery query(db);
  if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) return -1;
  return query.value(0).toInt();
}

bool ReadJournalShape(QSqlDatabase& db, JournalShape& shape) {
  shape = JournalShape();
  QSqlQuery query(db);
  if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
    return false;
  }
  bool records = false;
  while (query.next()) {
    const QString name = query.value(0).toString();
    records = records || name == QLatin1String("records");
    shape.samples = shape.samples || name == QLatin1String("samples");
    shape.meta = shape.meta || name == QLatin1String("journal_meta");
    shape.publishState = shape.publishState || name == QLatin1String("publish_state");
  }
  query.finish();
  if (!records) return true;
  if (!query.exec(QStringLiteral("PRAGMA table_info(records)"))) return false;
  QStringList columns;
  while (query.next()) columns << query.value(1).toString();
  shape.records = true;
  for (const char* column : {"seq", "utc_ms", "utc_offset_s", "kind", "fields"}) {
    shape.records = shape.records && columns.contains(QLatin1String(column));
  }
  shape.hash = columns.contains(QLatin1String("hash"));
  return true;
}

std::optional<std::int64_t> CountMisstoredRecords(QSqlDatabase& db) {
  QSqlQuery query(db);
  // Storage classes sort apart (numbers, then texts, then blobs), so each range is one
  // walk along an index (kind's, utc_ms's): no scan of the records, however many.
  if (!query.exec(QStringLiteral("SELECT count(*) FROM records WHERE kind < '' OR kind >= x'' "
                                 "OR utc_ms >= ''")) ||
      !query.next()) {
    return std::nullopt;
  }
  return query.value(0).toLongLong();
}

Migration MigrateJournalSchema(QSqlDatabase& db, QString* error) {
  const int version = JournalSchemaVersion(db);
  if (version < 0) {
    if (error) *error = db.lastError().text();
    return Migration::Failed;
  }
  if (version > kJournalSchemaVersion) {
    if (error) {
      *error = QStringLiteral("schema version %1 is newer than this program's %2")
                   .arg(version)
                   .arg(kJournalSchemaVersion);
    }
    return Migration::Newer;
  }
  if (kSteps.size() != static_cast<std::size_t>(kJournalSchemaVersion)) return Migration::Failed;
  for (int next = version + 1; next <= kJournalSchemaVersion; ++next) {
    lastError = QSqlError();
    if (!RunStep(db, next, error)) {
      return IsPassing(lastError) ? Migration::Failed : Migration::Unmigratable;
    }
  }
  // Whatever the version says, the file must hold what this program reads and writes.
  JournalShape shape;
  if (!ReadJournalShape(db, shape)) {
    if (error) *error = db.lastError().text();
    return Migration::Failed;
  }
  if (!shape.complete()) {
    if (error) *error = QStringLiteral("the file lacks the journal's tables or columns");
    return Migration::Unmigratable;
  }
  return Migration::Done;
}

}  // namespace ormik

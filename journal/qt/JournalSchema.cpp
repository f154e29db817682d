#include "JournalSchema.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <vector>

#include "ChainHash.h"
#include "JournalChain.h"
#include "JournalJson.h"

namespace ormik {

namespace {

// Step N brings version N-1 to version N: its statements, run in one transaction.
const std::vector<std::vector<const char*>> kSteps = {
    // 1: the records, append-only, and the publishers' progress.
    {
        "CREATE TABLE records ("
        "  seq INTEGER PRIMARY KEY,"
        "  utc_ms INTEGER NOT NULL,"
        "  utc_offset_s INTEGER NOT NULL,"
        "  kind TEXT NOT NULL,"
        "  fields TEXT NOT NULL)",
        "CREATE INDEX records_time ON records (utc_ms)",
        "CREATE INDEX records_kind_time ON records (kind, utc_ms)",
        "CREATE TRIGGER records_no_update BEFORE UPDATE ON records"
        "  BEGIN SELECT RAISE(ABORT, 'journal records are never changed'); END",
        "CREATE TRIGGER records_no_delete BEFORE DELETE ON records"
        "  BEGIN SELECT RAISE(ABORT, 'journal records are never deleted'); END",
        "CREATE TABLE publish_state ("
        "  consumer TEXT PRIMARY KEY,"
        "  acked_seq INTEGER NOT NULL DEFAULT 0)",
    },
    // 2: the weight trend's seconds, and paging one kind by sequence number.
    {
        "CREATE TABLE samples ("
        "  utc_ms INTEGER PRIMARY KEY,"
        "  min REAL,"
        "  max REAL,"
        "  last REAL,"
        "  sum REAL,"
        "  dosing INTEGER NOT NULL,"
        "  link_up INTEGER NOT NULL)",
        "CREATE INDEX records_kind_seq ON records (kind, seq)",
    },
    // 3: the journal's own facts: its stream, a random id new with every new file, so that
    // a consumer tells a fresh journal's seq 1 from this one's.
    {
        "CREATE TABLE journal_meta ("
        "  key TEXT PRIMARY KEY,"
        "  value TEXT NOT NULL)",
        "INSERT INTO journal_meta (key, value) VALUES ('stream', lower(hex(randomblob(16))))",
    },
    // 4: the hash chain; the records before it stay as they are, unchained.
    {
        "ALTER TABLE records ADD COLUMN hash TEXT",
    },
};

bool Exec(QSqlDatabase& db, const QString& sql, QString* error) {
  QSqlQuery query(db);
  if (query.exec(sql)) return true;
  if (error) *error = query.lastError().text();
  return false;
}

// A journal with records starts its chain with a record that says so and names the last
// record before it; an empty one starts the chain with its first record.
bool StartChain(QSqlDatabase& db, QString* error) {
  QSqlQuery last(db);
  if (!last.exec(QStringLiteral("SELECT seq, utc_ms FROM records ORDER BY seq DESC LIMIT 1"))) {
    if (error) *error = last.lastError().text();
    return false;
  }
  if (!last.next()) return true;
  const std::int64_t lastSeq = last.value(0).toLongLong();
  const std::int64_t lastMs = last.value(1).toLongLong();
  last.finish();
  const QDateTime now = QDateTime::currentDateTime();
  // Never before the last record, whatever the clock says now.
  const std::int64_t utcMs = std::max<std::int64_t>(now.toMSecsSinceEpoch(), lastMs);
  const int offsetS = now.offsetFromUtc();
  const std::int64_t seq = lastSeq + 1;
  const std::string kind = kChainStartKind;
  const std::string fields =
      FieldsToJson({{"reason", std::string("migration")}, {"last_unchained_seq", lastSeq}});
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
  if (error) *error = insert.lastError().text();
  return false;
}

bool RunStep(QSqlDatabase& db, int version, QString* error) {
  if (!Exec(db, QStringLiteral("BEGIN IMMEDIATE"), error)) return false;
  for (const char* statement : kSteps[static_cast<std::size_t>(version - 1)]) {
    if (!Exec(db, QString::fromLatin1(statement), error)) {
      Exec(db, QStringLiteral("ROLLBACK"), nullptr);
      return false;
    }
  }
  if (version == kChainSchemaVersion && !StartChain(db, error)) {
    Exec(db, QStringLiteral("ROLLBACK"), nullptr);
    return false;
  }
  if (!Exec(db, QStringLiteral("PRAGMA user_version = %1").arg(version), error) ||
      !Exec(db, QStringLiteral("COMMIT"), error)) {
    Exec(db, QStringLiteral("ROLLBACK"), nullptr);
    return false;
  }
  return true;
}

}  // namespace

int JournalSchemaVersion(QSqlDatabase& db) {
  QSqlQuery query(db);
  if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) return -1;
  return query.value(0).toInt();
}

bool MigrateJournalSchema(QSqlDatabase& db, QString* error) {
  const int version = JournalSchemaVersion(db);
  if (version < 0) {
    if (error) *error = db.lastError().text();
    return false;
  }
  if (version > kJournalSchemaVersion) {
    if (error) {
      *error = QStringLiteral("schema version %1 is newer than this program's %2")
                   .arg(version)
                   .arg(kJournalSchemaVersion);
    }
    return false;
  }
  if (kSteps.size() != static_cast<std::size_t>(kJournalSchemaVersion)) return false;
  for (int next = version + 1; next <= kJournalSchemaVersion; ++next) {
    if (!RunStep(db, next, error)) return false;
  }
  return true;
}

}  // namespace ormik

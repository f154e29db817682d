// The journal's hash chain: its canonical bytes against an independent SHA-256, the walk
// over records as a table, and edits made to a real file with raw SQLite after dropping
// the triggers, each found.
#include <QBuffer>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "ChainHash.h"
#include "JournalChain.h"
#include "JournalChainCheck.h"
#include "JournalEdits.h"
#include "JournalExport.h"
#include "JournalReader.h"
#include "JournalSchema.h"
#include "JournalStateText.h"
#include "JournalStore.h"

using namespace ormik;
using ormik::test::RawSql;
using ormik::test::Rechain;

namespace {

constexpr std::int64_t kStartMs = 1765774805100;  // 2025-12-15 08:00:05.100 in Moscow
constexpr int kMoscow = 3 * 3600;
constexpr int kRecords = 20;

JournalRecord Record(const std::string& kind, std::int64_t utcMs,
                     std::vector<JournalField> fields = {}) {
  JournalRecord record;
  record.at = {utcMs, kMoscow};
  record.kind = kind;
  record.fields = std::move(fields);
  return record;
}

QString Misstored(int seq, const char* column, const char* storedAs) {
  return QString::fromStdString(MisstoredText(seq, column, storedAs));
}

std::string Hex(char c) {
  return std::string(64, c);
}

// A hash function for the walk's table: any text, the same for the same bytes.
std::string FakeHash(std::string_view bytes) {
  return ChainSha256(bytes);
}

}  // namespace

class TstJournalChain : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  // A journal of `records` records written by the store, in a few batches.
  // A journal as the console writes it: a start with the operator's host, batches, a stop.
  QString ConsoleJournal(const QString& name) {
    const QString path = dir_.filePath(name);
    JournalStore store(path, name);
    if (!store.Open().ok) return {};
    std::vector<JournalRecord> records{Record("program_start", kStartMs,
                                              {{"version", std::string("1.0.0")},
                                               {"user", std::string("ivanov")},
                                               {"full_name", std::string("Иванов П. С.")},
                                               {"host", std::string("scale-1")}})};
    for (int n = 1; n <= 5; ++n) {
      records.push_back(Record("batch", kStartMs + n * 60000, {{"net_kg", 50.0 * n}}));
    }
    records.push_back(Record("program_stop", kStartMs + 400000,
                             {{"user", std::string("ivanov")}, {"host", std::string("scale-1")}}));
    JournalFault fault;
    if (!store.Append(records, fault)) return {};
    store.Close();
    return path;
  }

  // A journal of schema version 2, from before the chain and the stream.
  // Empty, with the reason in `error`, when it cannot be made.
  QString OldJournal(const QString& name, QString* error = nullptr) {
    const QString path = dir_.filePath(name);
    QString unused;
    const bool made =
        RawSql(path,
               {"CREATE TABLE records (seq INTEGER PRIMARY KEY, utc_ms INTEGER NOT NULL,"
                " utc_offset_s INTEGER NOT NULL, kind TEXT NOT NULL, fields TEXT NOT NULL)",
                "CREATE INDEX records_time ON records (utc_ms)",
                "CREATE INDEX records_kind_time ON records (kind, utc_ms)",
                "CREATE TRIGGER records_no_update BEFORE UPDATE ON records"
                "  BEGIN SELECT RAISE(ABORT, 'journal records are never changed'); END",
                "CREATE TRIGGER records_no_delete BEFORE DELETE ON records"
                "  BEGIN SELECT RAISE(ABORT, 'journal records are never deleted'); END",
                "CREATE TABLE publish_state (consumer TEXT PRIMARY KEY,"
                "  acked_seq INTEGER NOT NULL DEFAULT 0)",
                "CREATE TABLE samples (utc_ms INTEGER PRIMARY KEY, min REAL, max REAL,"
                "  last REAL, sum REAL, dosing INTEGER NOT NULL, link_up INTEGER NOT NULL)",
                "CREATE INDEX records_kind_seq ON records (kind, seq)",
                "INSERT INTO records VALUES (1, 1765774805100, 10800, 'program_start',"
                " '{\"version\":\"1.0.0\",\"user\":\"operator\"}')",
                "INSERT INTO records VALUES (2, 1765774806100, 10800, 'batch',"
                " '{\"net_kg\":250.25}')",
                "INSERT INTO records VALUES (3, 1765774807100, 10800, 'program_stop', '{}')",
                "PRAGMA user_version = 2"},
               error ? error : &unused);
    return made ? path : QString();
  }

  static std::string StreamOf(const QString& path) {
    JournalReader reader(path, "stream");
    return reader.streamId().value_or(std::string());
  }

  QString WrittenJournal(const QString& name, int records = kRecords) {
    const QString path = dir_.filePath(name);
    JournalStore store(path, name);
    if (!store.Open().ok) return {};
    std::vector<JournalRecord> batch;
    for (int n = 1; n <= records; ++n) {
      batch.push_back(Record(
          "batch", kStartMs + n * 60000,
          {{"net_kg", 250.25 + n}, {"dose", std::string("  250,000")}, {"after_gap", false}}));
      if (n == 7 || n == 15 || n % 5000 == 0 || n == records) {
        JournalFault fault;
        if (!store.Append(batch, fault)) return {};
        batch.clear();
      }
    }
    store.Close();
    return path;
  }

 private slots:
  void init() { QVERIFY(dir_.isValid()); }

  // The bytes an auditor would build with printf and hash with sha256sum (the hashes
  // here were computed so, outside this program).
  void canonicalBytesAndTheirHash() {
    std::string bytes;
    ChainBytes(bytes, ChainGenesis(), 1, kStartMs, kMoscow, "batch", R"({"net_kg":250.25})");
    QCOMPARE(QByteArray::fromStdString(bytes),
             QByteArray("0000000000000000000000000000000000000000000000000000000000000000\n1\n"
                        "1765774805100\n10800\nbatch\n{\"net_kg\":250.25}"));
    const std::string first = ChainSha256(bytes);
    QCOMPARE(QString::fromStdString(first),
             QString("b2944f0b861787346a58ab37e237685e547872d1f221cbc1c792360eae4b2521"));
    ChainBytes(bytes, first, 2, kStartMs + 900, kMoscow, "program_stop", "{\"user\":\"иванов\"}");
    QCOMPARE(QString::fromStdString(ChainSha256(bytes)),
             QString("9849f7bd958c47601cf0aefe158b0c4641aaac33b9fb38eb746a32d597c35a42"));
  }

  void anchorsAreRead_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("seq");
    QTest::newRow("lowercase") << "12:" + QString(64, 'a') << true << qint64(12);
    QTest::newRow("uppercase is lowered") << "3:" + QString(64, 'F') << true << qint64(3);
    QTest::newRow("no colon") << "12" + QString(64, 'a') << false << qint64(0);
    QTest::newRow("short hash") << "12:" + QString(63, 'a') << false << qint64(0);
    QTest::newRow("not hex") << "12:" + QString(63, 'a') + "g" << false << qint64(0);
    QTest::newRow("seq zero") << "0:" + QString(64, 'a') << false << qint64(0);
    QTest::newRow("seq not a number") << "x:" + QString(64, 'a') << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("with a stream")
        << QString(32, 'B') + ":12:" + QString(64, 'a') << true << qint64(12);
    QTest::newRow("a short stream")
        << QString(31, 'b') + ":12:" + QString(64, 'a') << false << qint64(0);
    QTest::newRow("four parts") << "b:" + QString(32, 'b') + ":12:" + QString(64, 'a') << false
                                << qint64(0);
  }

  void anchorsAreRead() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, seq);
    ChainAnchor anchor;
    QCOMPARE(ParseChainAnchor(text.toStdString(), anchor), ok);
    if (!ok) return;
    QCOMPARE(anchor.seq, seq);
    QCOMPARE(QString::fromStdString(anchor.hash), text.section(':', -1).toLower());
    QCOMPARE(QString::fromStdString(anchor.stream),
             text.count(':') == 2 ? text.section(':', 0, 0).toLower() : QString());
  }

  // The walk on rows in memory: unchained front records, the chain's start, breaks.
  void walk_data() {
    QTest::addColumn<QString>("rows");  // per row: seq:kind:h (hash) | seq:kind:- (none) |
                                        // seq:kind:x (a wrong hash)
    QTest::addColumn<QString>("problem");
    QTest::addColumn<qint64>("unchained");
    QTest::newRow("empty journal") << ""
                                   << "" << qint64(0);
    QTest::newRow("chained from the first") << "1:a:h 2:b:h 3:c:h"
                                            << "" << qint64(0);
    QTest::newRow("migrated: unchained, then chain_start") << "1:a:- 2:b:- 3:chain_start:h 4:c:h"
                                                           << "" << qint64(2);
    QTest::newRow("hash stripped inside the chain")
        << "1:a:h 2:b:- 3:c:h"
        << "запись №2 изменена после записи" << qint64(0);
    QTest::newRow("hashes stripped at the front")
        << "1:a:- 2:b:- 3:c:h"
        << "запись №1 изменена после записи: хеш стёрт" << qint64(0);
    QTest::newRow("no chain at all") << "1:a:- 2:b:-"
                                     << "цепочки нет: записи №1–2 без хеша" << qint64(0);
    QTest::newRow("a wrong hash") << "1:a:h 2:b:x 3:c:h"
                                  << "запись №2 изменена после записи" << qint64(0);
    QTest::newRow("first records missing") << "3:a:h 4:b:h"
                                           << "записи №1–2 удалены" << qint64(0);
    QTest::newRow("one missing") << "1:a:h 3:c:h"
                                 << "запись №2 удалена" << qint64(0);
    QTest::newRow("a kind with a line break") << "1:a\nb:h"
                                              << "запись №1 изменена после записи" << qint64(0);
    QTest::newRow("a kind stored as a blob")
        << "1:a:h 2:b:h:kind 3:c:h"
        << "запись №2 изменена после записи: столбец kind хранится как blob, а программа пишет "
           "его иначе (так запись не видна в списках, выгрузке и отчёте)"
        << qint64(0);
    QTest::newRow("a chain_start after chained records")
        << "1:a:h 2:chain_start:h 3:c:h"
        << "запись №2 изменена после записи: цепочка начата заново после записей, которые уже "
           "были в цепочке"
        << qint64(0);
    QTest::newRow("hashes stripped before a second chain_start")
        << "1:a:- 2:chain_start:- 3:c:- 4:chain_start:h"
        << "запись №2 изменена после записи: хеш стёрт, а запись сделана программой, которая "
           "ведёт цепочку (цепочку, раз начатую, оборвать нельзя)"
        << qint64(0);
    QTest::newRow("a chain_start naming other records before it")
        << "1:a:- 2:b:- 3:chain_start=1:h"
        << "запись №3 изменена после записи: начало цепочки называет не те записи до неё"
        << qint64(0);
  }

  void walk() {
    QFETCH(QString, rows);
    QFETCH(QString, problem);
    QFETCH(qint64, unchained);
    ChainWalk walk(FakeHash);
    std::string previous = ChainGenesis();
    std::string bytes;
    for (const QString& token : rows.split(' ', Qt::SkipEmptyParts)) {
      // seq:kind[=last unchained]:hash[:the column stored as a blob]
      const QStringList parts = token.split(':');
      const std::string kind = parts[1].section('=', 0, 0).toStdString();
      ChainRow row;
      row.seq = parts[0].toLongLong();
      row.utcMs = kStartMs + row.seq;
      row.utcOffsetS = kMoscow;
      row.kind = kind;
      // A chain_start names the last record before it, as the migration writes it.
      const qint64 lastUnchained =
          parts[1].contains('=') ? parts[1].section('=', 1).toLongLong() : row.seq - 1;
      const std::string fields = kind == "chain_start"
                                     ? "{\"reason\":\"migration\",\"last_unchained_seq\":" +
                                           std::to_string(lastUnchained) + "}"
                                     : std::string("{}");
      row.fields = fields;
      const std::string misstored = parts.size() > 3 ? parts[3].toStdString() : std::string();
      if (!misstored.empty()) {
        row.misstoredColumn = misstored.c_str();
        row.misstoredAs = "blob";
      }
      std::string hash;
      if (parts[2] != "-") {
        ChainBytes(bytes, previous, row.seq, row.utcMs, row.utcOffsetS, kind, fields);
        hash = parts[2] == "x" ? Hex('e') : ChainSha256(bytes);
        previous = hash;
        row.hash = hash;
      }
      if (!walk.Add(row)) break;
    }
    const ChainVerdict verdict = walk.Finish();
    QCOMPARE(QString::fromStdString(verdict.problem), problem);
    QCOMPARE(verdict.intact, problem.isEmpty());
    if (problem.isEmpty()) QCOMPARE(verdict.unchained, unchained);
  }

  // What the store writes verifies, and an anchor on its last record holds.
  void theStoresChainVerifies() {
    const QString path = WrittenJournal(QStringLiteral("whole.sqlite"));
    QVERIFY(!path.isEmpty());
    const ChainCheck check = CheckJournalChain(path, std::nullopt);
    QCOMPARE(int(check.outcome), int(ChainCheck::Outcome::Intact));
    QCOMPARE(check.verdict.records, qint64(kRecords));
    QCOMPARE(check.verdict.lastSeq, qint64(kRecords));
    QVERIFY(check.text.startsWith(QStringLiteral("цепочка цела: 20 записей, последняя №20, хеш ") +
                                  QString::fromStdString(check.verdict.lastHash)));
    const ChainCheck anchored =
        CheckJournalChain(path, ChainAnchor{kRecords, check.verdict.lastHash, {}});
    QCOMPARE(int(anchored.outcome), int(ChainCheck::Outcome::Intact));
  }

  // Edits with raw SQLite after dropping the triggers that forbid them.
  void tamperingIsFound_data() {
    QTest::addColumn<QStringList>("edit");
    QTest::addColumn<bool>("rechain");   // the editor recomputes the hashes afterwards
    QTest::addColumn<bool>("anchored");  // checked against the last hash taken before
    QTest::addColumn<QString>("found");
    QTest::newRow("a changed field")
        << QStringList{"UPDATE records SET fields = replace(fields, '257.25', '267.25') "
                       "WHERE seq = 7"}
        << false << false << "запись №7 изменена после записи";
    QTest::newRow("a changed time")
        << QStringList{"UPDATE records SET utc_ms = utc_ms - 3600000 WHERE seq = 9"} << false
        << false << "запись №9 изменена после записи";
    QTest::newRow("a changed kind") << QStringList{"UPDATE records SET kind = 'link' WHERE seq = 3"}
                                    << false << false << "запись №3 изменена после записи";
    QTest::newRow("a deleted middle record") << QStringList{"DELETE FROM records WHERE seq = 10"}
                                             << false << false << "запись №10 удалена";
    QTest::newRow("deleted middle records")
        << QStringList{"DELETE FROM records WHERE seq BETWEEN 12 AND 14"} << false << false
        << "записи №12–14 удалены";
    QTest::newRow("a deleted record, the rest renumbered")
        << QStringList{"DELETE FROM records WHERE seq = 10",
                       "UPDATE records SET seq = seq - 1 WHERE seq > 10"}
        << false << false << "запись №10 изменена после записи";
    QTest::newRow("records reordered") << QStringList{"UPDATE records SET seq = -5 WHERE seq = 5",
                                                      "UPDATE records SET seq = 5 WHERE seq = 6",
                                                      "UPDATE records SET seq = 6 WHERE seq = -5"}
                                       << false << false << "запись №5 изменена после записи";
    QTest::newRow("a record inserted in the middle")
        << QStringList{"UPDATE records SET seq = seq + 1000 WHERE seq >= 9",
                       "UPDATE records SET seq = seq - 999 WHERE seq >= 1009",
                       "INSERT INTO records (seq, utc_ms, utc_offset_s, kind, fields, hash) "
                       "SELECT 9, utc_ms + 1, utc_offset_s, kind, fields, hash FROM records "
                       "WHERE seq = 8"}
        << false << false << "запись №9 изменена после записи";
    QTest::newRow("a hash removed") << QStringList{"UPDATE records SET hash = NULL WHERE seq = 12"}
                                    << false << false << "запись №12 изменена после записи";
    QTest::newRow("every hash removed") << QStringList{"UPDATE records SET hash = NULL"} << false
                                        << false << "цепочки нет: записи №1–20 без хеша";
    QTest::newRow("the last records deleted, against the head taken before")
        << QStringList{"DELETE FROM records WHERE seq > 17"} << false << true
        << "записи №18–20 удалены";
    QTest::newRow("a changed field, the chain recomputed, against the head")
        << QStringList{"UPDATE records SET fields = replace(fields, '264.25', '164.25') "
                       "WHERE seq = 14"}
        << true << true << "запись №20 изменена после записи: её хеш не совпадает с опорой, "
                           "цепочка пересчитана";
    // Storage classes: the values read and hash the same, and sqlite3 shows them the same,
    // yet a kind stored as a blob matches no kind and a time stored as text or a blob lies
    // after every number, so the lists, the export and the report would pass them over.
    QTest::newRow("kind stored as a blob in three batches")
        << QStringList{"UPDATE records SET kind = CAST(kind AS BLOB) WHERE seq IN (6, 7, 8)"}
        << false << true << Misstored(6, "kind", "blob");
    QTest::newRow("a time stored as a blob")
        << QStringList{"UPDATE records SET utc_ms = CAST(utc_ms AS BLOB) WHERE seq = 9"} << false
        << true << Misstored(9, "utc_ms", "blob");
    QTest::newRow("a time stored as text")
        << QStringList{"UPDATE records SET utc_ms = utc_ms || char(0) WHERE seq = 9"} << false
        << true << Misstored(9, "utc_ms", "text");
    QTest::newRow("an offset stored as text")
        << QStringList{"UPDATE records SET utc_offset_s = utc_offset_s || char(0) WHERE seq = 3"}
        << false << false << Misstored(3, "utc_offset_s", "text");
    QTest::newRow("fields stored as a blob")
        << QStringList{"UPDATE records SET fields = CAST(fields AS BLOB) WHERE seq = 4"} << false
        << false << Misstored(4, "fields", "blob");
    QTest::newRow("a hash stored as a blob")
        << QStringList{"UPDATE records SET hash = CAST(hash AS BLOB) WHERE seq = 5"} << false
        << false << Misstored(5, "hash", "blob");
  }

  void tamperingIsFound() {
    QFETCH(QStringList, edit);
    QFETCH(bool, rechain);
    QFETCH(bool, anchored);
    QFETCH(QString, found);
    const QString path = WrittenJournal(QStringLiteral("edited.sqlite"));
    QVERIFY(!path.isEmpty());
    const ChainCheck before = CheckJournalChain(path, std::nullopt);
    QCOMPARE(int(before.outcome), int(ChainCheck::Outcome::Intact));
    const ChainAnchor head{before.verdict.lastSeq, before.verdict.lastHash, {}};

    QString error;
    QVERIFY2(
        RawSql(
            path,
            QStringList{"DROP TRIGGER records_no_update", "DROP TRIGGER records_no_delete"} + edit,
            &error),
        qPrintable(error));
    if (rechain) QVERIFY2(Rechain(path, 1, &error), qPrintable(error));

    const ChainCheck after =
        CheckJournalChain(path, anchored ? std::optional<ChainAnchor>(head) : std::nullopt);
    QCOMPARE(after.text, found);
    QCOMPARE(int(after.outcome), int(ChainCheck::Outcome::Broken));
    // Without the anchor, deleting the tail or recomputing the chain leaves a whole chain:
    // what the anchors outside the file are for.
    if (anchored && !found.contains(QStringLiteral("хранится как"))) {
      QCOMPARE(int(CheckJournalChain(path, std::nullopt).outcome),
               int(ChainCheck::Outcome::Intact));
    }
    QFile::remove(path);
  }

  // A long journal is read in chunks and hashed in slices on two threads: an edit is found
  // at the seams as anywhere else, and a whole one verifies across them.
  void tamperingIsFoundAcrossChunks_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("found");
    QTest::newRow("untouched") << QString() << "цепочка цела: 20000 записей, последняя №20000";
    for (const int seq : {256, 257, 8192, 8193, 16385, 20000}) {
      QTest::addRow("changed %d", seq)
          << QStringLiteral(
                 "UPDATE records SET fields = replace(fields, '250,000', '205,000') "
                 "WHERE seq = %1")
                 .arg(seq)
          << QStringLiteral("запись №%1 изменена после записи").arg(seq);
    }
    for (const int seq : {8192, 8193}) {
      QTest::addRow("deleted %d", seq)
          << QStringLiteral("DELETE FROM records WHERE seq = %1").arg(seq)
          << QStringLiteral("запись №%1 удалена").arg(seq);
    }
  }
  void tamperingIsFoundAcrossChunks() {
    QFETCH(QString, edit);
    QFETCH(QString, found);
    const QString path = WrittenJournal(QStringLiteral("long.sqlite"), 20000);
    QVERIFY(!path.isEmpty());
    if (!edit.isEmpty()) {
      QString error;
      QVERIFY2(
          RawSql(path, {"DROP TRIGGER records_no_update", "DROP TRIGGER records_no_delete", edit},
                 &error),
          qPrintable(error));
    }
    const ChainCheck check = CheckJournalChain(path, std::nullopt);
    QVERIFY2(check.text.startsWith(found), qPrintable(check.text));
    QCOMPARE(int(check.outcome),
             int(edit.isEmpty() ? ChainCheck::Outcome::Intact : ChainCheck::Outcome::Broken));
    QFile::remove(path);
  }

  // A journal kept before the chain: its records stay, unchained; the chain starts with a
  // record that says so; the console's next start sees the clean stop before it.
  void aMigratedJournalVerifies() {
    QString error;
    const QString path = OldJournal(QStringLiteral("old.sqlite"), &error);
    QVERIFY2(!path.isEmpty(), qPrintable(error));
    {
      JournalStore store(path, QStringLiteral("migrate"));
      const JournalOpened opened = store.Open();
      QVERIFY(opened.ok);
      QVERIFY(!opened.uncleanEnd);  // the chain's start says nothing about the last run
      QCOMPARE(opened.lastSeq, qint64(4));
      std::vector<JournalRecord> more = {Record("program_start", kStartMs + 10000),
                                         Record("batch", kStartMs + 20000)};
      JournalFault fault;
      QVERIFY(store.Append(more, fault));
      QCOMPARE(more.back().seq, qint64(6));
    }
    const ChainCheck check = CheckJournalChain(path, std::nullopt);
    QCOMPARE(int(check.outcome), int(ChainCheck::Outcome::Intact));
    QCOMPARE(check.verdict.records, qint64(6));
    QCOMPARE(check.verdict.unchained, qint64(3));
    QVERIFY(check.text.contains(QStringLiteral("записи №1–3 сделаны до начала цепочки")));

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
    db.setDatabaseName(path);
    QVERIFY(db.open());
    QSqlQuery query(db);
    QVERIFY(query.exec(QStringLiteral("SELECT kind, fields FROM records WHERE seq = 4")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), QString("chain_start"));
    // It names the journal's stream, so that the chain says whose records these are.
    QCOMPARE(query.value(1).toString(),
             QString("{\"reason\":\"migration\",\"last_unchained_seq\":3,\"stream\":\"%1\"}")
                 .arg(QString::fromStdString(StreamOf(path))));
    query.finish();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
  }

  // A chain that once began cannot end: stripping every hash and starting a new chain, or
  // starting one again after chained records, is a break.
  void downgradeIsFound_data() {
    QTest::addColumn<bool>("stripFirst");  // every hash set to NULL before the chain_start
    QTest::addColumn<QString>("found");
    QTest::newRow("every hash removed, a chain_start appended")
        << true
        << "запись №1 изменена после записи: хеш стёрт, а запись сделана программой, которая "
           "ведёт цепочку (цепочку, раз начатую, оборвать нельзя)";
    QTest::newRow("a chain_start after chained records")
        << false
        << "запись №8 изменена после записи: цепочка начата заново после записей, которые уже "
           "были в цепочке";
  }
  void downgradeIsFound() {
    QFETCH(bool, stripFirst);
    QFETCH(QString, found);
    const QString path = ConsoleJournal(QStringLiteral("downgrade.sqlite"));
    QVERIFY(!path.isEmpty());
    const ChainCheck before = CheckJournalChain(path, std::nullopt);
    QCOMPARE(int(before.outcome), int(ChainCheck::Outcome::Intact));
    const qint64 seq = before.verdict.lastSeq + 1;
    // The chain_start an editor who knows the algorithm would write, its hash right.
    const std::string fields =
        "{\"reason\":\"migration\",\"last_unchained_seq\":" + std::to_string(seq - 1) + "}";
    std::string bytes;
    ChainBytes(bytes, stripFirst ? ChainGenesis() : before.verdict.lastHash, seq,
               kStartMs + 1000000, kMoscow, "chain_start", fields);
    QStringList edit{"DROP TRIGGER records_no_update", "DROP TRIGGER records_no_delete"};
    if (stripFirst) edit << "UPDATE records SET hash = NULL";
    edit << QStringLiteral(
                "INSERT INTO records (seq, utc_ms, utc_offset_s, kind, fields, hash) VALUES "
                "(%1, %2, %3, 'chain_start', '%4', '%5')")
                .arg(seq)
                .arg(kStartMs + 1000000)
                .arg(kMoscow)
                .arg(QString::fromStdString(fields), QString::fromStdString(ChainSha256(bytes)));
    QString error;
    QVERIFY2(RawSql(path, edit, &error), qPrintable(error));
    const ChainCheck after = CheckJournalChain(path, std::nullopt);
    QCOMPARE(after.text, found);
    QCOMPARE(int(after.outcome), int(ChainCheck::Outcome::Broken));
    QFile::remove(path);
  }

  // The check prints the journal's stream; a head naming another stream is another
  // console's journal, put in this one's place; today's form S:H is still read.
  void anotherConsolesJournalFailsAgainstAHeadWithItsStream() {
    const QString ours = ConsoleJournal(QStringLiteral("ours.sqlite"));
    const QString theirs = ConsoleJournal(QStringLiteral("theirs.sqlite"));
    QVERIFY(!ours.isEmpty() && !theirs.isEmpty());
    const std::string stream = StreamOf(ours);
    QCOMPARE(stream.size(), std::size_t(32));
    QVERIFY(stream != StreamOf(theirs));
    const ChainCheck check = CheckJournalChain(ours, std::nullopt);
    QCOMPARE(int(check.outcome), int(ChainCheck::Outcome::Intact));
    QVERIFY2(check.text.contains(QStringLiteral("поток ") + QString::fromStdString(stream)),
             qPrintable(check.text));

    ChainAnchor head;
    const std::string text =
        stream + ":" + std::to_string(check.verdict.lastSeq) + ":" + check.verdict.lastHash;
    QVERIFY(ParseChainAnchor(text, head));
    QCOMPARE(int(CheckJournalChain(ours, head).outcome), int(ChainCheck::Outcome::Intact));
    ChainAnchor plain{check.verdict.lastSeq, check.verdict.lastHash, {}};
    QCOMPARE(int(CheckJournalChain(ours, plain).outcome), int(ChainCheck::Outcome::Intact));

    // Their file copied over ours: its own chain is whole, the head names our stream.
    QVERIFY(QFile::remove(ours));
    QVERIFY(QFile::copy(theirs, ours));
    QCOMPARE(int(CheckJournalChain(ours, std::nullopt).outcome), int(ChainCheck::Outcome::Intact));
    const ChainCheck substituted = CheckJournalChain(ours, head);
    QCOMPARE(int(substituted.outcome), int(ChainCheck::Outcome::Broken));
    QCOMPARE(substituted.text, QStringLiteral("это журнал другого потока: опора называет поток ") +
                                   QString::fromStdString(stream) +
                                   QStringLiteral(", а журнал ведёт поток ") +
                                   QString::fromStdString(StreamOf(theirs)));
  }

  // The chain names the journal's stream: a migrated one in its chain_start, a journal
  // begun with the chain in its first record. journal_meta changed to another stream (as
  // when another console's file is given this one's id) no longer agrees with it.
  void theChainNamesItsStream_data() {
    QTest::addColumn<bool>("migrated");
    QTest::newRow("migrated") << true;
    QTest::newRow("begun with the chain") << false;
  }
  void theChainNamesItsStream() {
    QFETCH(bool, migrated);
    const QString path = migrated ? OldJournal(QStringLiteral("old-stream.sqlite"))
                                  : ConsoleJournal(QStringLiteral("new-stream.sqlite"));
    QVERIFY(!path.isEmpty());
    if (migrated) {
      JournalStore store(path, QStringLiteral("migrate"));
      QVERIFY(store.Open().ok);
    }
    const std::string stream = StreamOf(path);
    const ChainCheck check = CheckJournalChain(path, std::nullopt);
    QCOMPARE(int(check.outcome), int(ChainCheck::Outcome::Intact));
    QCOMPARE(check.verdict.stream, stream);
    QVERIFY(check.text.contains(
        QStringLiteral("поток %1 (назван в начале цепочки)").arg(QString::fromStdString(stream))));
    QString error;
    QVERIFY2(RawSql(path,
                    {QStringLiteral("UPDATE journal_meta SET value = '%1' WHERE key = 'stream'")
                         .arg(QString(32, 'a'))},
                    &error),
             qPrintable(error));
    const ChainCheck changed = CheckJournalChain(path, std::nullopt);
    QCOMPARE(int(changed.outcome), int(ChainCheck::Outcome::Broken));
    QVERIFY2(changed.text.startsWith(QStringLiteral("поток журнала изменён")),
             qPrintable(changed.text));
    QFile::remove(path);
  }

  // A reader that opened the file before its writer brought it up to this version (as the
  // publishers and the tabs do at start, while a new journal is made step by step) reads
  // the records written after with their hashes.
  void aReaderOpenedBeforeTheMigrationReadsTheHashes() {
    const QString path = OldJournal(QStringLiteral("read-before.sqlite"));
    QVERIFY(!path.isEmpty());
    JournalReader reader(path, "early");
    QCOMPARE(reader.lastSeq().value_or(-1), qint64(3));
    QCOMPARE(reader.streamId().value_or("?"), std::string());
    {
      JournalStore store(path, QStringLiteral("read-before"));
      const JournalOpened opened = store.Open();
      QVERIFY2(opened.ok, qPrintable(opened.fault.detail));
      std::vector<JournalRecord> more{Record("program_start", kStartMs + 9000000)};
      JournalFault fault;
      QVERIFY2(store.Append(more, fault), qPrintable(fault.detail));
    }
    std::vector<JournalRecord> read;
    QVERIFY(reader.forEach({}, [&read](const JournalRecord& r) {
      read.push_back(r);
      return true;
    }));
    QCOMPARE(read.size(), std::size_t(5));  // three unchained, the chain's start, the new one
    for (std::size_t i = 0; i < read.size(); ++i) {
      QCOMPARE(read[i].hash.size(), i < 3 ? std::size_t(0) : std::size_t(64));
    }
    QCOMPARE(reader.streamId().value_or(std::string()), StreamOf(path));
    QVERIFY(!StreamOf(path).empty());
    QFile::remove(path);
  }

  // user_version set back on a newer file: the check still sees the chain, and the console
  // brings the file up without a change to a record and goes on writing into it.
  void aVersionSetBackIsMigratedAndNoRecordIsLost_data() {
    QTest::addColumn<int>("version");
    QTest::newRow("3") << 3;
    QTest::newRow("1") << 1;
    QTest::newRow("0") << 0;
  }
  void aVersionSetBackIsMigratedAndNoRecordIsLost() {
    QFETCH(int, version);
    const QString path = ConsoleJournal(QStringLiteral("setback.sqlite"));
    QVERIFY(!path.isEmpty());
    const ChainCheck before = CheckJournalChain(path, std::nullopt);
    QString error;
    QVERIFY2(RawSql(path, {QStringLiteral("PRAGMA user_version = %1").arg(version)}, &error),
             qPrintable(error));
    const ChainCheck check = CheckJournalChain(path, std::nullopt);
    QCOMPARE(int(check.outcome), int(ChainCheck::Outcome::Intact));
    QCOMPARE(check.verdict.lastHash, before.verdict.lastHash);
    {
      JournalStore store(path, QStringLiteral("setback"));
      const JournalOpened opened = store.Open();
      QVERIFY2(opened.ok, qPrintable(opened.fault.detail));
      QVERIFY(opened.setAsidePath.isEmpty());
      QCOMPARE(opened.lastSeq, before.verdict.lastSeq);
      std::vector<JournalRecord> more{Record("program_start", kStartMs + 9000000)};
      JournalFault fault;
      QVERIFY2(store.Append(more, fault), qPrintable(fault.detail));
      QCOMPARE(more[0].seq, before.verdict.lastSeq + 1);
    }
    const ChainCheck after = CheckJournalChain(path, std::nullopt);
    QCOMPARE(int(after.outcome), int(ChainCheck::Outcome::Intact));
    QCOMPARE(after.verdict.records, before.verdict.records + 1);
    QCOMPARE(after.verdict.unchained, qint64(0));
    QFile::remove(path);
  }

  // A file whose tables its version does not explain is set aside as it is, and a new
  // journal begun, so that the records never wait for a file that cannot be written.
  void aFileThatCannotBeMigratedIsSetAside() {
    const QString path = dir_.filePath(QStringLiteral("odd.sqlite"));
    QString error;
    QVERIFY2(RawSql(path,
                    {"CREATE TABLE records (seq INTEGER PRIMARY KEY, utc_ms INTEGER NOT NULL)",
                     "INSERT INTO records VALUES (1, 1765774805100)", "PRAGMA user_version = 3"},
                    &error),
             qPrintable(error));
    JournalStore store(path, QStringLiteral("odd"));
    const JournalOpened opened = store.Open();
    QVERIFY2(opened.ok, qPrintable(opened.fault.detail));
    QVERIFY(opened.setAsidePath.startsWith(path + QStringLiteral(".damaged-")));
    QVERIFY2(opened.setAsideReason.startsWith(
                 QStringLiteral("не приводится к журналу этой версии программы")),
             qPrintable(opened.setAsideReason));
    QVERIFY(QFile::exists(opened.setAsidePath));
    std::vector<JournalRecord> records{Record("program_start", kStartMs)};
    JournalFault fault;
    QVERIFY2(store.Append(records, fault), qPrintable(fault.detail));
    QCOMPARE(records[0].seq, qint64(1));
    store.Close();
    QCOMPARE(int(CheckJournalChain(path, std::nullopt).outcome), int(ChainCheck::Outcome::Intact));
  }

  // A record whose kind or time is stored in another class is counted by every reader
  // rather than passed over unseen; a reading that does not select by time still has it.
  void readersCountARecordStoredInAnotherClass() {
    const QString path = WrittenJournal(QStringLiteral("classes.sqlite"));
    QVERIFY(!path.isEmpty());
    {
      JournalReader reader(path);
      QCOMPARE(reader.misstoredRecords(), std::optional<std::int64_t>(0));
    }
    QString error;
    QVERIFY2(RawSql(path,
                    {"DROP TRIGGER records_no_update",
                     "UPDATE records SET kind = CAST(kind AS BLOB) WHERE seq IN (6, 7, 8)",
                     "UPDATE records SET utc_ms = utc_ms || char(0) WHERE seq = 12"},
                    &error),
             qPrintable(error));
    JournalReader reader(path);
    QCOMPARE(reader.misstoredRecords(), std::optional<std::int64_t>(4));
    JournalReader::Range batches;
    batches.kinds = {"batch"};
    QCOMPARE(reader.read(batches)->size(), std::size_t(kRecords - 3));  // what the count is for
    const auto all = reader.read(JournalReader::Range());
    QVERIFY(all);
    QCOMPARE(all->size(), std::size_t(kRecords));  // the publisher's reading misses none
    QCOMPARE(all->at(6).kind, std::string("batch"));
    // The export says how many it could not place.
    QBuffer csv;
    QVERIFY(csv.open(QIODevice::WriteOnly));
    ExportRequest request;
    request.kind = ExportKind::Batches;
    request.from = QDate(2025, 12, 15);
    request.to = QDate(2025, 12, 15);
    const ExportResult exported = ExportJournal(path, request, csv);
    QVERIFY2(exported.ok, qPrintable(exported.error));
    QCOMPARE(exported.misstored, qint64(4));
    QCOMPARE(exported.rows, kRecords - 4);
    QVERIFY(MisstoredRecordsText(4).contains(QStringLiteral(": 4.")));
    // The console counts them as it opens the journal, and its window says so.
    JournalStore store(path, QStringLiteral("classes-store"));
    const JournalOpened opened = store.Open();
    QVERIFY2(opened.ok, qPrintable(opened.fault.detail));
    QCOMPARE(opened.misstored, qint64(4));
  }

  void aMissingJournalIsUnreadable() {
    const ChainCheck check =
        CheckJournalChain(dir_.filePath(QStringLiteral("none.sqlite")), std::nullopt);
    QCOMPARE(int(check.outcome), int(ChainCheck::Outcome::Unreadable));
    QVERIFY(check.text.contains(QStringLiteral("не найден")));
  }
};

QTEST_GUILESS_MAIN(TstJournalChain)
#include "tst_journalchain.moc"

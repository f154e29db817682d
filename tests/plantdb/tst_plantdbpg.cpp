// Replication against a real PostgreSQL that the test starts itself: the schema made by the
// console or by a DBA, the rights of the strict set-up (records added, never changed), every
// record once with the journal's bytes so that the chain recomputes from the database's
// rows, the views against the journal's own meaning, a changed row found and not
// overwritten, a resume from an empty local state, and a database that hangs holding
// nothing up.
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>

#include "AlarmEpisodes.h"
#include "ChainHash.h"
#include "JournalChain.h"
#include "JournalJson.h"
#include "JournalReader.h"
#include "JournalReplicaSource.h"
#include "JournalReplication.h"
#include "JournalStore.h"
#include "JournalTime.h"
#include "PgPlantStore.h"
#include "PlantDbAddress.h"
#include "PostgresServer.h"
#include "ReplicationThread.h"

using namespace ormik;
using ormik::test::PostgresServer;

namespace {

// The shift's zero in milliseconds. Make and Iso take seconds counted from it, so an atS of 10
// becomes 1765785610000.
constexpr std::int64_t kStart = 1765785600000;  // 2025-12-15 08:00 UTC
// Three hours in seconds, carried by each record's time, so that the offset has a value other than
// zero to survive the trip through the database.
constexpr std::int32_t kOffset = 10800;

// The sequence number is left unset. Records written through Write get theirs from the journal; a
// test that goes round the journal has to number them itself.
JournalRecord Make(std::int64_t atS, const char* kind, std::vector<JournalField> fields) {
  JournalRecord r;
  r.at = {kStart + atS * 1000, kOffset};
  r.kind = kind;
  r.fields = std::move(fields);
  return r;
}

// Counts from the same zero and with the same offset as Make, so the begin text of an alarm names
// exactly the time of the alarm_begin record made with the same atS.
std::string Iso(std::int64_t atS) {
  return LocalIsoText({kStart + atS * 1000, kOffset});
}

// A shift as the rules write it: a start, batches (some for an order, one after a gap),
// an alarm episode, an acknowledgement, commands; texts with quotes, line feeds and
// Cyrillic, so that the fields' bytes matter.
std::vector<JournalRecord> Shift(int batches, std::int64_t fromS = 0) {
  // The result holds a start, the batches, three alarm records once there are at least three
  // batches, and a command. Shift(5) gives 10 records, Shift(20) gives 25 and Shift(120) gives
  // 125; sequence numbers used further down, such as 8 or 12, rest on this order.
  std::vector<JournalRecord> records;
  records.push_back(Make(fromS, "program_start",
                         {{"version", std::string("1.0.0")},
                          {"port", std::string("/dev/ttyUSB0")},
                          {"journal", std::string("-")},
                          {"user", std::string("ivanov")},
                          {"full_name", std::string("Иванов \"Пётр\"\nСергеевич")},
                          {"host", std::string("pc7")}}));
  double sum = 100.0;
  for (int i = 0; i < batches; ++i) {
    // The weight cycles through seven values, 12.00 to 12.06, so neighbouring batches differ and a
    // mix-up of rows shows in the comparison.
    const double net = 12.0 + 0.01 * (i % 7);
    std::vector<JournalField> fields = {{"net_kg", net},
                                        {"sum_before_kg", sum},
                                        {"sum_after_kg", sum + net},
                                        {"total_t", 1.5 + i * 0.012},
                                        {"dose", std::string("012,00")},
                                        {"dose_kg", 12.0},
                                        {"after_gap", i == 3},
                                        {"unobserved", false},
                                        {"decimals", std::int64_t{2}}};
    // Even batches belong to an order and odd ones carry none of its fields, which puts both
    // filled and empty order columns before the batches view. The batch with i of 4 is the order's
    // third.
    if (i % 2 == 0) {
      fields.push_back({"order", std::string("З-17")});
      fields.push_back({"product", std::string("Смесь «М200»")});
      fields.push_back({"lot", std::string("L-17")});
      fields.push_back({"order_batch", std::int64_t{i / 2 + 1}});
      fields.push_back({"order_batches", std::int64_t{10}});
      fields.push_back(
          {"verdict", i == 3 ? JournalValue{} : JournalValue{std::string(i % 4 ? "over" : "in")}});
    }
    // Added after the fields are built: the sum after one batch is the sum before the next.
    sum += net;
    records.push_back(Make(fromS + 10 + i * 20, "batch", fields));
    // The alarm falls between two batches and keeps the times ascending: the batch is at 50 s, the
    // alarm begins at 51, ends at 55 and is acknowledged at 56, and the next batch comes at 70.
    // Fewer than three batches give no alarm at all.
    if (i == 2) {
      records.push_back(Make(fromS + 11 + i * 20, "alarm_begin",
                             {{"code", std::int64_t{5}},
                              {"text", std::string("Просып ВЫПУСКНАЯ заслонки")},
                              {"cause", std::string("reply")}}));
      // The end repeats the beginning's code and time but holds no begin_seq. The duration of 4.0
      // is the distance between 51 and 55 s, so the times above and this number have to change
      // together.
      records.push_back(Make(fromS + 15 + i * 20, "alarm",
                             {{"code", std::int64_t{5}},
                              {"text", std::string("Просып ВЫПУСКНАЯ заслонки")},
                              {"cause", std::string("reply")},
                              {"begin", Iso(fromS + 11 + i * 20)},
                              {"end", Iso(fromS + 15 + i * 20)},
                              {"duration_s", 4.0},
                              {"count", std::int64_t{3}},
                              {"ended_by", std::string("reply")}}));
      records.push_back(Make(fromS + 16 + i * 20, "alarm_ack",
                             {{"code", std::int64_t{5}},
                              {"text", std::string("Просып ВЫПУСКНАЯ заслонки")},
                              {"standing", false},
                              {"user", std::string("ivanov")},
                              {"full_name", std::string("Иванов")}}));
    }
  }
  // Lies 40 s after the last batch for whatever count: with 5 batches the last is at 90 s and the
  // command at 130.
  records.push_back(Make(fromS + 20 * batches + 30, "command",
                         {{"command", std::string("stop")},
                          {"name", std::string("Стоп")},
                          {"total_before", std::string("001,512")},
                          {"user", std::string("ivanov")},
                          {"full_name", std::string("Иванов")}}));
  return records;
}

// Writes `records` into the journal at `path` as the console's writer does (seq, chain).
bool Write(const QString& path, std::vector<JournalRecord> records) {
  // Counts calls over the whole run, so that each call opens its store under a name of its own,
  // even when it adds to a journal written before.
  static int made = 0;
  JournalStore store(path, QStringLiteral("plantdb-test-%1").arg(++made));
  if (!store.Open().ok) return false;
  JournalFault fault;
  // The outcome is kept so that the store can be closed before returning. Callers then read, copy
  // or extend the file with no writer of this process still on it. Details of the fault are
  // dropped; callers learn only that the write failed.
  const bool written = store.Append(records, fault);
  store.Close();
  return written;
}

// A read that fails gives an empty list, just as an empty journal does, so a caller that relies on
// the contents has to check the size or compare it with something.
std::vector<RecordAsStored> Stored(const QString& path) {
  JournalReader reader(path, "check");
  return reader.storedAfter(0, 1000000).value_or(std::vector<RecordAsStored>());
}

// For records that go to the database without passing through a journal: the sequence number is
// copied as it stands and must be set beforehand, and there is no hash.
RecordAsStored AsStored(const JournalRecord& r) {
  return {r.seq, r.at, r.kind, FieldsToJson(r.fields), std::nullopt};
}

}  // namespace

// All tests share one server, started once, and keep apart by taking a new database each. QtTest
// runs the slots in the order of declaration, with initTestCase before them and cleanupTestCase
// after them, wherever those two are declared. The roles and the server's TLS setting outlive a
// single test; the databases' contents do not mix.
class TestPlantDbPg : public QObject {
  Q_OBJECT

  PostgresServer server_;
  // Holds the journals, password files and certificates. Being declared after server_, it is
  // destroyed, and its files removed, before the server object is.
  QTemporaryDir dir_;
  std::string passFile_;
  int databases_ = 0;

  // Gives only a name, t1, t2 and so on; creating the database is the caller's part. The counter
  // has no lock, so this is to be called from the test's own thread.
  QString Db() { return QStringLiteral("t%1").arg(++databases_); }

  // A role of the consoles with its password in the test's password file.
  void MakeRole(const QString& role) {
    // passFile_ must be set by now. The prefix of the password matters too: the test of error
    // texts searches for it to see that no password is shown. A failing QVERIFY in a helper
    // records the failure but returns only from the helper, so the calling test goes on.
    QVERIFY(
        server_.MakeRole(role, QStringLiteral("pw-") + role, QString::fromStdString(passFile_)));
  }

  // An empty passFile means the test's own file with the right passwords, so a test that wants no
  // password has to name a file that does not exist. The single time-out serves for connecting and
  // for statements alike.
  PgPlantStore::Settings StoreFor(const QString& role, const QString& db, int timeoutMs = 10000,
                                  const std::string& passFile = {}, const QString& query = {}) {
    std::string error;
    const auto address = ParsePlantDbUrl(server_.Url(role, db, query).toStdString(), error);
    PgPlantStore::Settings settings;
    settings.place = PlantDbPlace(*address);
    settings.statementTimeoutMs = timeoutMs;
    settings.connectTimeoutMs = timeoutMs;
    settings.parameters = PlantDbConnectionParameters(
        *address, passFile.empty() ? passFile_ : passFile, "ormik-test", timeoutMs);
    return settings;
  }

  // Replicates the journal at `path` in simulated time (the database's calls are real),
  // until `done` holds or a bound of passes.
  ReplicationState Replicate(PlantStore& store, const QString& path, const ScaleIdentity& who,
                             const std::function<bool(const ReplicationState&)>& done) {
    // Source and replication are made anew in each call, so a second call on the same journal
    // behaves like a restarted console and has to find its place again.
    JournalReplicaSource source(path);
    JournalReplication::Settings settings;
    settings.identity = who;
    // Smaller than the longer journals here: the 125 records of Shift(120) do not fit in one page,
    // nor in two.
    settings.pageRecords = 50;
    settings.auditRecords = 40;
    JournalReplication replication(store, source, settings, 1);
    std::int64_t now = 0;
    // Asked before the first pass as well, so a condition that the initial state already meets
    // would run nothing. The bound ends a replication that never gets there; the state returned
    // may therefore not satisfy the condition, and callers test it again.
    for (int pass = 0; pass < 2000 && !done(replication.state()); ++pass) {
      // A pass returns the time at which the next one is due, and the clock jumps straight there,
      // so waits between attempts cost no real time. The maximum keeps the clock from running
      // backwards when a pass names an earlier moment.
      now = std::max(now, replication.Pass(now));
    }
    return replication.state();
  }
  // Serves twice in most tests: as the condition that ends Replicate and as the check on the state
  // it returns.
  static bool CaughtUp(const ReplicationState& s) {
    return s.phase == ReplicationState::Phase::CaughtUp;
  }

  // The simple set-up: the schema's folder is the consoles' role's, which makes the rest.
  QString SimpleDatabase(const QString& role) {
    const QString db = Db();
    // A failure is only warned about, since the name has to be returned either way; the test then
    // fails at its first use of the database, and this line in the log tells why.
    if (!server_.MakeSimpleDatabase(db, role)) qWarning("no database %s", qPrintable(db));
    return db;
  }

 private slots:
  void initTestCase() {
    QString why;
    // A skip in initTestCase skips the whole class, so a machine without PostgreSQL reports a skip
    // with its reason and not a row of failures.
    if (!PostgresServer::Available(why)) QSKIP(qPrintable(why));
    QVERIFY(dir_.isValid());
    QVERIFY(server_.Start());
    // Has to come before MakeRole, which passes this path on; StoreFor uses it too whenever no
    // other password file is given.
    passFile_ = dir_.filePath(QStringLiteral("pgpass")).toStdString();
    MakeRole(QStringLiteral("console"));
  }

  // Consoles starting together make the schema once, and a later start finds it made.
  void theConsolesMakeTheSchemaWhenTheirRoleMay() {
    // The name is taken before the threads start, because the counter behind it is not protected.
    // The threads themselves only read shared members.
    const QString db = SimpleDatabase(QStringLiteral("console"));
    std::atomic<int> ready{0};
    std::vector<std::thread> consoles;
    for (int i = 0; i < 4; ++i) {
      // Each thread has a store, and so a connection, of its own. Successes are counted in an
      // atomic and compared after the join, as QtTest's checks would return from the lambda and
      // not from the test.
      consoles.emplace_back([&] {
        PgPlantStore store(StoreFor(QStringLiteral("console"), db));
        if (store.Ready()) ++ready;
      });
    }
    for (std::thread& t : consoles) t.join();
    QCOMPARE(ready.load(), 4);
    // A schema filled twice would show here: a second row in meta would come back as a second line
    // and the text would no longer be a plain 1.
    QCOMPARE(server_.Sql(QStringLiteral("SELECT value FROM ormik.meta"), db), QStringLiteral("1"));
    QCOMPARE(
        server_.Sql(QStringLiteral("SELECT count(*) FROM pg_views WHERE schemaname = 'ormik'"), db),
        QStringLiteral("3"));
    PgPlantStore again(StoreFor(QStringLiteral("console"), db));
    QVERIFY2(again.Ready(), again.error().c_str());
    // Without this, a server that lets local users in unasked would pass the test while the
    // password file was never read.
    QVERIFY(again.connection().usedPassword());  // from the password file
  }

  void whatIsWrongIsSaidInWordsToActOn_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("passFile");  // "" the test's, "-" none
    QTest::addColumn<QString>("says");
    // The password is right here; what stops the role is the database, made by MakeDatabase
    // without the folder that the simple set-up provides.
    QTest::newRow("no rights to make the schema")
        << "console"
        << ""
        << "её делает администратор базы по docs/plant-db.sql";
    QTest::newRow("no password") << "console"
                                 << "-"
                                 << "просит пароль, а его нет ни в ~/.pgpass";
    QTest::newRow("wrong password") << "console"
                                    << "wrong"
                                    << "не приняла пароль";
  }
  void whatIsWrongIsSaidInWordsToActOn() {
    QFETCH(QString, role);
    QFETCH(QString, passFile);
    QFETCH(QString, says);
    const QString db = Db();
    // The plain database matters for the first row only. In the other two the login fails before
    // the question of rights comes up.
    QVERIFY(server_.MakeDatabase(db));
    std::string file;
    // This file is never created, and libpq goes on without a password when the named file is
    // missing. Leaving the name empty would bring back the test's own file.
    if (passFile == "-") file = dir_.filePath(QStringLiteral("empty-pgpass")).toStdString();
    if (passFile == "wrong") {
      file = dir_.filePath(QStringLiteral("wrong-pgpass")).toStdString();
      QFile wrong(QString::fromStdString(file));
      QVERIFY(wrong.open(QIODevice::WriteOnly));
      // The asterisks match any host, port and database, so this line is the one found for the
      // role, with a password that the server does not accept.
      wrong.write(QStringLiteral("*:*:*:%1:not-it\n").arg(role).toUtf8());
      wrong.close();
      // On Unix libpq ignores a password file that group or others may read. With looser rights
      // this case would turn into the one without a password and the expected words would not
      // appear.
      QVERIFY(wrong.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    PgPlantStore store(StoreFor(role, db, 10000, file));
    QVERIFY(!store.Ready());
    QVERIFY2(QString::fromStdString(store.error()).contains(says), store.error().c_str());
    // MakeRole begins each role's password with these letters, so finding them in the message
    // would mean that a password had reached the screen or the log.
    QVERIFY(store.error().find("pw-") == std::string::npos);
  }

  // The README's strict set-up: a DBA makes the schema under an owner role; the consoles'
  // role may add records and keep its scale's row, nothing else. Not even the owner
  // changes a record.
  void theStrictSetUpAddsRecordsAndNeverChangesThem() {
    const QString db = Db();
    QVERIFY(server_.MakeDatabase(db));
    QFile schema(QStringLiteral(ORMIK_PLANT_DB_SQL_PATH));
    QVERIFY(schema.open(QIODevice::ReadOnly));
    bool ok = false;
    QString error;
    // The role must exist before the script below, whose grants name it.
    MakeRole(QStringLiteral("strict_console"));
    // The schema file runs under SET ROLE, so that what it makes belongs to the owner, who cannot
    // log in; the grants follow after RESET ROLE. The database's name is filled into the first
    // part alone, before the file's text is joined on, so a percent sign in that file is left as
    // it is. CREATE ROLE counts for the whole server and would fail if run a second time on it.
    server_.Sql(QStringLiteral("CREATE ROLE ormik_owner NOLOGIN;"
                               "REVOKE ALL ON DATABASE %1 FROM PUBLIC;"
                               "GRANT CONNECT ON DATABASE %1 TO strict_console;"
                               "CREATE SCHEMA ormik AUTHORIZATION ormik_owner;"
                               "SET ROLE ormik_owner;")
                        .arg(db) +
                    QString::fromUtf8(schema.readAll()) +
                    QStringLiteral("RESET ROLE;"
                                   "GRANT USAGE ON SCHEMA ormik TO strict_console;"
                                   "GRANT SELECT, INSERT ON ormik.records TO strict_console;"
                                   "GRANT SELECT, INSERT, UPDATE ON ormik.scales TO strict_console;"
                                   "GRANT SELECT ON ormik.meta TO strict_console;"),
                db, &ok, &error);
    QVERIFY2(ok, qPrintable(error));

    const QString journal = dir_.filePath(QStringLiteral("strict.sqlite"));
    // Ten records, the alarm among them.
    QVERIFY(Write(journal, Shift(5)));
    PgPlantStore store(StoreFor(QStringLiteral("strict_console"), db));
    const ReplicationState state = Replicate(store, journal, {"s1", "pc7", "ttyUSB0"}, CaughtUp);
    QVERIFY2(CaughtUp(state), state.error.c_str());
    QCOMPARE(server_.Sql(QStringLiteral("SELECT count(*) FROM ormik.records"), db),
             QString::number(Stored(journal).size()));

    // What the consoles' role is refused, and what no role gets past.
    const QString asConsole = QStringLiteral(
        "SET ROLE strict_console; UPDATE ormik.records SET fields = '{}' WHERE seq = 1;");
    // The statement starts as the test's own user and takes on the console's role, which is enough
    // to try that role's rights without a second login.
    server_.Sql(asConsole, db, &ok, &error);
    QVERIFY(!ok);
    QVERIFY2(error.contains(QStringLiteral("permission denied")), qPrintable(error));
    server_.Sql(QStringLiteral("SET ROLE strict_console; DELETE FROM ormik.records;"), db, &ok,
                &error);
    QVERIFY(!ok);
    QVERIFY2(error.contains(QStringLiteral("permission denied")), qPrintable(error));
    // No SET ROLE this time, so missing rights are not what stops it. The different words expected
    // below tell the schema's own refusal from a denied permission.
    server_.Sql(QStringLiteral("UPDATE ormik.records SET fields = '{}' WHERE seq = 1;"), db, &ok,
                &error);
    QVERIFY(!ok);
    QVERIFY2(error.contains(QStringLiteral("added, never changed")), qPrintable(error));
  }

  // Every record once, in the journal's own bytes: the chain recomputes from the
  // database's rows with the journal's rule, and the database's own check agrees.
  void everyRecordGoesOnceWithTheJournalsBytes() {
    const QString db = SimpleDatabase(QStringLiteral("console"));
    const QString journal = dir_.filePath(QStringLiteral("bytes.sqlite"));
    QVERIFY(Write(journal, Shift(120)));
    const std::vector<RecordAsStored> mine = Stored(journal);
    // Guards the comparisons below against a journal that could not be read, for which Stored
    // gives an empty list.
    QVERIFY(mine.size() > 120);
    PgPlantStore store(StoreFor(QStringLiteral("console"), db));
    const ScaleIdentity who{"line2-scale1", "pc7", "/dev/ttyUSB0"};
    QVERIFY(CaughtUp(Replicate(store, journal, who, CaughtUp)));
    // Again, as a console restarted: nothing more.
    QVERIFY(CaughtUp(Replicate(store, journal, who, CaughtUp)));

    // The fields travel as hex because the output is split at line feeds and at vertical bars, and
    // because the comparison is of bytes, which must not depend on how the text is decoded on the
    // way. A missing hash becomes an empty string, which is how the journal's side is written
    // below as well.
    const QString rows = server_.Sql(
        QStringLiteral("SELECT seq, ormik.utc_ms(at), utc_offset_s, kind, encode(convert_to("
                       "fields, 'UTF8'), 'hex'), coalesce(hash, ''), data = fields::jsonb, "
                       "scale, host, stream FROM ormik.records ORDER BY stream, seq"),
        db);
    const QStringList lines = rows.split(QLatin1Char('\n'));
    // Together with the sequence numbers compared in the loop, this shows that no record is
    // missing and none is there twice, even after the second replication.
    QCOMPARE(lines.size(), static_cast<int>(mine.size()));
    std::vector<std::string> kinds, fields, hashes;
    ChainWalk walk(&ChainSha256);
    JournalReader reader(journal, "check");
    const std::string stream = *reader.streamId();
    for (std::size_t i = 0; i < mine.size(); ++i) {
      const QStringList f = lines[static_cast<int>(i)].split(QLatin1Char('|'));
      QCOMPARE(f.size(), 10);
      const RecordAsStored& r = mine[i];
      QCOMPARE(f[0].toLongLong(), r.seq);
      // The database keeps the time as a timestamp; utc_ms turns it back into milliseconds, and a
      // loss of precision on the way would show here.
      QCOMPARE(f[1].toLongLong(), r.at.utcMs);
      QCOMPARE(f[2].toInt(), r.at.utcOffsetS);
      QCOMPARE(f[3].toStdString(), r.kind);
      const std::string bytes = QByteArray::fromHex(f[4].toLatin1()).toStdString();
      QCOMPARE(bytes, r.fields);  // byte for byte
      QCOMPARE(f[5].toStdString(), r.hash.value_or(""));
      // The parsed copy in data has to say the same as the text in fields, from which the hash is
      // computed.
      QCOMPARE(f[6], QStringLiteral("t"));
      QCOMPARE(f[7], QStringLiteral("line2-scale1"));
      QCOMPARE(f[8], QStringLiteral("pc7"));
      QCOMPARE(f[9].toStdString(), stream);
      kinds.push_back(f[3].toStdString());
      fields.push_back(bytes);
      hashes.push_back(f[5].toStdString());
    }
    // A second loop, because the vectors have stopped growing by now: a reference or view into
    // their strings stays valid for as long as the walk runs.
    for (std::size_t i = 0; i < mine.size(); ++i) {
      ChainRow row;
      const QStringList f = lines[static_cast<int>(i)].split(QLatin1Char('|'));
      row.seq = f[0].toLongLong();
      row.utcMs = f[1].toLongLong();
      row.utcOffsetS = f[2].toLongLong();
      // The row is built from what the database returned and not from the journal, otherwise the
      // walk would only prove the journal against itself.
      row.kind = kinds[i];
      row.fields = fields[i];
      row.hash = hashes[i];
      QVERIFY2(walk.Add(row), walk.Finish().problem.c_str());
    }
    const ChainVerdict verdict = walk.Finish();
    QVERIFY2(verdict.intact, verdict.problem.c_str());
    // A chain cut short at its end is still intact in itself, so the last hash is compared with
    // the journal's last one as well.
    QCOMPARE(verdict.lastHash, *mine.back().hash);
    QCOMPARE(verdict.stream, stream);
    // A row without a step counts as a step of 1. Both counts must equal the number of records,
    // here 125, so one broken or skipped record lowers the first and fails the test.
    QCOMPARE(
        server_.Sql(QStringLiteral("SELECT count(*) FILTER (WHERE intact AND coalesce(step, 1) "
                                   "= 1), count(*) FROM ormik.chain_check"),
                    db),
        QStringLiteral("%1|%1").arg(mine.size()));
    // The scale's row names who sent it.
    QCOMPARE(server_.Sql(
                 QStringLiteral("SELECT scale, host, port, problem IS NULL FROM ormik.scales"), db),
             QStringLiteral("line2-scale1|pc7|/dev/ttyUSB0|t"));
  }

  // The batches and the alarm episodes as the journal's own meaning module has them,
  // written before ends named their beginnings too.
  void theViewsMeanWhatTheJournalMeans_data() {
    QTest::addColumn<int>("scenario");
    QTest::newRow("named ends, a shift") << 0;
    QTest::newRow("an end from before begin_seq") << 1;
    QTest::newRow("an unnamed end does not cross a run") << 2;
    QTest::newRow("a named end does") << 3;
    QTest::newRow("standing") << 4;
    QTest::newRow("an end without its beginning") << 5;
    QTest::newRow("unnamed ends of two codes interleaved") << 6;
    QTest::newRow("the same code twice, unnamed") << 7;
  }
  void theViewsMeanWhatTheJournalMeans() {
    QFETCH(int, scenario);
    const auto begin = [](std::int64_t s, std::int64_t code) {
      return Make(s, "alarm_begin",
                  {{"code", code},
                   {"text", std::string("Авария ") + std::to_string(code)},
                   {"cause", std::string("reply")}});
    };
    // The optional arguments make the older forms of an end: without beginSeq it does not name its
    // beginning's number, and with beginField false it does not tell the time of the beginning
    // either.
    const auto end = [](std::int64_t s, std::int64_t code, std::int64_t beginS,
                        std::optional<std::int64_t> beginSeq, bool beginField = true) {
      std::vector<JournalField> f = {{"code", code},
                                     {"text", std::string("Авария ") + std::to_string(code)},
                                     {"cause", std::string("reply")}};
      if (beginField) f.push_back({"begin", Iso(beginS)});
      f.push_back({"end", Iso(s)});
      // The extra half second separates the recorded duration from the difference of the times: an
      // end at 5 s for a beginning at 1 s says 4.5, and a side that computed the value itself
      // would show 4.
      f.push_back({"duration_s", static_cast<double>(s - beginS) + 0.5});
      f.push_back({"count", std::int64_t{4}});
      f.push_back({"ended_by", std::string("reply")});
      if (beginSeq) f.push_back({"begin_seq", *beginSeq});
      return Make(s, "alarm", f);
    };
    const auto start = [](std::int64_t s) {
      return Make(s, "program_start", {{"version", std::string("1.0.0")}});
    };
    std::vector<JournalRecord> records;
    // Records are numbered from 1 in list order further down, so the begin_seq values given here
    // are places in these lists. In case 3 the 2 names the beginning at 1 s, and in case 4 the 3
    // names the alarm with code 7, leaving code 2 standing. Putting a record in front shifts them
    // all.
    switch (scenario) {
      case 0:
        records = Shift(8);
        break;
      case 1:
        records = {start(0), begin(1, 3), end(5, 3, 1, std::nullopt)};
        break;
      case 2:
        // Differs from case 3 in what matters by the missing begin_seq: a new program_start lies
        // between beginning and end, and only a named end may reach across it.
        records = {start(0), begin(1, 3), start(10), end(15, 3, 1, std::nullopt)};
        break;
      case 3:
        records = {start(0), begin(1, 3), start(10), end(11, 3, 1, 2)};
        break;
      case 4:
        records = {start(0), begin(1, 2), begin(2, 7), end(3, 7, 2, 3)};
        break;
      case 5:
        // The first end names number 77, which is not in the list; the second has neither a number
        // nor a beginning time.
        records = {start(0), end(9, 4, 2, 77), end(12, 6, 8, std::nullopt, false)};
        break;
      case 6:
        records = {start(0), begin(1, 1), begin(2, 2), end(3, 1, 1, std::nullopt),
                   end(4, 2, 2, std::nullopt)};
        break;
      case 7:
        // The second end has to go to the beginning at 3 s, since the one at 1 s was already
        // closed at 2 s.
        records = {start(0), begin(1, 3), end(2, 3, 1, std::nullopt), begin(3, 3),
                   end(5, 3, 3, std::nullopt)};
        break;
    }
    // No journal is involved here that would assign the numbers.
    for (std::size_t i = 0; i < records.size(); ++i)
      records[i].seq = static_cast<std::int64_t>(i) + 1;
    if (scenario == 0) {
      // As the writer links them: the end names its beginning, the record before it.
      for (std::size_t i = 1; i < records.size(); ++i) {
        // In Shift(8) the beginning is record 5 and the alarm is record 6, so the end gets 5. This
        // works only while nothing stands between the two in Shift.
        if (records[i].kind == "alarm") records[i].Set("begin_seq", records[i - 1].seq);
      }
    }

    const QString db = SimpleDatabase(QStringLiteral("console"));
    PgPlantStore store(StoreFor(QStringLiteral("console"), db));
    QVERIFY2(store.Ready(), store.error().c_str());
    std::vector<RecordAsStored> page;
    for (const JournalRecord& r : records) page.push_back(AsStored(r));
    // Goes straight to the store, without journal or replication, so that the views see exactly
    // these records. Ready comes first because it makes the tables in this new database.
    const auto added = store.Insert("view-test", {"s", "h", "p"}, page);
    QVERIFY(added && added->added == static_cast<std::int64_t>(records.size()));

    QStringList expected;
    // The expected lines come from the program's own pairing, not from texts written here, so a
    // change of the pairing rules has to be made in the view as well. Their order must also match
    // the view's ORDER BY.
    for (const AlarmEpisode& e : PairAlarmEpisodes(records)) {
      const char* state = e.state == EpisodeState::Ended      ? "ended"
                          : e.state == EpisodeState::Standing ? "standing"
                                                              : "cut_short";
      expected << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11")
                      .arg(QString::fromLatin1(state))
                      .arg(e.beginSeq)
                      .arg(e.endSeq)
                      .arg(e.code)
                      .arg(QString::fromStdString(e.text), QString::fromStdString(e.cause))
                      .arg(e.begin.utcMs)
                      .arg(e.end ? QString::number(e.end->utcMs) : QString())
                      .arg(e.durationS)
                      .arg(e.count)
                      .arg(QString::fromStdString(e.endedBy));
    }
    // Nulls are made to look as the other side prints them: missing numbers become 0, and a
    // missing end time stays empty. The cast to float8 drops the trailing zeros that a numeric
    // would print, so 4.5 reads the same on both sides.
    const QString view = server_.Sql(
        QStringLiteral("SELECT state, coalesce(begin_seq, 0), coalesce(end_seq, 0), code, text, "
                       "cause, ormik.utc_ms(begin_at), ormik.utc_ms(end_at), "
                       "coalesce(duration_s, 0)::float8, count, coalesce(ended_by, '') "
                       "FROM ormik.alarm_episodes ORDER BY begin_at, coalesce(begin_seq, end_seq)"),
        db);
    // Empty parts are skipped so that no rows at all compare as an empty list and not as a list
    // with one empty string.
    QCOMPARE(view.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);

    // Only scenario 0 has batches; in the others this list stays empty and the view has to be
    // empty too. A batch without an order gives empty columns, as in 3|12.01|f||||| for the second
    // batch.
    QStringList batches;
    for (const JournalRecord& r : records) {
      if (r.kind != "batch") continue;
      batches << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                     .arg(r.seq)
                     .arg(*r.Number("net_kg"))
                     .arg(r.Flag("after_gap") ? "t" : "f")
                     .arg(QString::fromStdString(r.Text("order")),
                          QString::fromStdString(r.Text("product")),
                          QString::fromStdString(r.Text("lot")))
                     .arg(r.Integer("order_batch") ? QString::number(*r.Integer("order_batch"))
                                                   : QString())
                     .arg(QString::fromStdString(r.Text("verdict")));
    }
    QCOMPARE(server_
                 .Sql(QStringLiteral("SELECT seq, net_kg::float8, after_gap, "
                                     "coalesce(order_id, ''), coalesce(product, ''), "
                                     "coalesce(lot, ''), order_batch, coalesce(verdict, '') "
                                     "FROM ormik.batches ORDER BY seq"),
                      db)
                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             batches);
  }

  // A row changed in the database is found, alarmed (the stream stops, ormik.scales says
  // why) and never overwritten, whether it is the one replication resumes from or one the
  // walk over the database's records comes to.
  void aChangedRowIsFoundAndNotOverwritten_data() {
    // The text is the SET part of an UPDATE and is put into the statement as it stands.
    QTest::addColumn<QString>("change");
    QTest::addColumn<qint64>("seq");  // 0: the last
    // Sixty-four hex digits: the value has the form of a real hash, so only a comparison with the
    // journal can tell that it is wrong.
    QTest::newRow("the last record's hash") << "hash = repeat('e', 64)" << qint64(0);
    QTest::newRow("a record's fields, its hash kept")
        << "fields = replace(fields, '12.0', '13.0')" << qint64(8);
    QTest::newRow("a record's time") << "at = at + interval '1 hour'" << qint64(9);
    QTest::newRow("a record's hash and fields")
        << "fields = '{}', hash = repeat('a', 64)" << qint64(12);
  }
  void aChangedRowIsFoundAndNotOverwritten() {
    QFETCH(QString, change);
    QFETCH(qint64, seq);
    const QString db = SimpleDatabase(QStringLiteral("console"));
    // SimpleDatabase has just raised the counter, so each data row gets a journal of its own and
    // does not add to the one before.
    const QString journal = dir_.filePath(QStringLiteral("changed-%1.sqlite").arg(databases_));
    QVERIFY(Write(journal, Shift(20)));
    PgPlantStore store(StoreFor(QStringLiteral("console"), db));
    const ScaleIdentity who{"scale1", "pc7", "ttyUSB0"};
    QVERIFY(CaughtUp(Replicate(store, journal, who, CaughtUp)));
    // Numbers start at 1 without gaps, so the count is also the last number: 25 for Shift(20).
    const qint64 at = seq > 0 ? seq : static_cast<qint64>(Stored(journal).size());
    bool ok = false;
    QString error;
    // The replica setting turns off ordinary triggers for this session, without which the schema
    // would refuse the update. It plays someone with full rights who changes a record behind the
    // consoles' back.
    server_.Sql(QStringLiteral("SET session_replication_role = replica;"
                               "UPDATE ormik.records SET %1 WHERE seq = %2;")
                    .arg(change)
                    .arg(at),
                db, &ok, &error);
    QVERIFY2(ok, qPrintable(error));
    // Taken after the change, so the later comparison shows that replication did not put the
    // journal's version back.
    const QString changed = server_.Sql(
        QStringLiteral("SELECT fields, hash, at FROM ormik.records WHERE seq = %1").arg(at), db);
    QVERIFY(Write(journal, Shift(3, 5000)));  // more to send
    const ReplicationState state = Replicate(store, journal, who, [](const ReplicationState& s) {
      return s.phase == ReplicationState::Phase::Diverged;
    });
    // Replicate may also have stopped at its bound of passes, so the phase is checked and not
    // assumed.
    QCOMPARE(state.phase, ReplicationState::Phase::Diverged);
    QCOMPARE(state.divergedAt, std::int64_t(at));
    QCOMPARE(
        server_.Sql(
            QStringLiteral("SELECT fields, hash, at FROM ormik.records WHERE seq = %1").arg(at),
            db),
        changed);
    QCOMPARE(server_.Sql(QStringLiteral("SELECT problem FROM ormik.scales"), db),
             QStringLiteral("расхождение журнала с базой завода, запись №%1").arg(at));
    // Checked for the last record only: it is the one replication resumes from, so the fault is
    // found before sending. A change further back is met by the walk, and by then the new records
    // may already have gone.
    if (seq == 0) {
      // Nothing after the divergence was sent.
      QCOMPARE(server_.Sql(QStringLiteral("SELECT max(seq) FROM ormik.records"), db),
               QString::number(at));
    }
  }

  // The journal on a new PC (copied there, nothing else of the old one): it goes on from
  // the database's last record; what the database held stays as it was.
  void resumesFromAnEmptyLocalState() {
    const QString db = SimpleDatabase(QStringLiteral("console"));
    const QString journal = dir_.filePath(QStringLiteral("old-pc.sqlite"));
    QVERIFY(Write(journal, Shift(30)));
    {
      PgPlantStore store(StoreFor(QStringLiteral("console"), db));
      QVERIFY(CaughtUp(Replicate(store, journal, {"scale1", "old-pc", "ttyUSB0"}, CaughtUp)));
    }
    // xmin is the number of the transaction that wrote a row's present version. Even an update
    // that sets the same values changes it, so it shows a rewrite that comparing contents would
    // miss.
    const QString before = server_.Sql(
        QStringLiteral("SELECT count(*), max(seq), string_agg(xmin::text, ',' ORDER BY seq) "
                       "FROM ormik.records"),
        db);
    const QString moved = dir_.filePath(QStringLiteral("new-pc/journal.sqlite"));
    // QFile::copy does not create the folder it copies into.
    QVERIFY(QDir().mkpath(QFileInfo(moved).path()));
    QVERIFY(QFile::copy(journal, moved));
    // Adds 15 records to the 35 copied ones, so there is something new for the new PC to send.
    QVERIFY(Write(moved, Shift(10, 9000)));
    PgPlantStore store(StoreFor(QStringLiteral("console"), db));
    QVERIFY(CaughtUp(Replicate(store, moved, {"scale1", "new-pc", "ttyUSB0"}, CaughtUp)));
    // The total, the distinct numbers and the highest number must all be 50, which excludes gaps
    // and repeats at once.
    const std::size_t all = Stored(moved).size();
    QCOMPARE(server_.Sql(QStringLiteral(
                             "SELECT count(*), count(DISTINCT seq), max(seq) FROM ormik.records"),
                         db),
             QStringLiteral("%1|%1|%1").arg(all));
    // Count, highest number and the list of xmin values. The highest number, 35, is the border
    // between the old PC's rows and the new one's in the two checks below.
    const QStringList held = before.split(QLatin1Char('|'));
    QCOMPARE(server_.Sql(QStringLiteral("SELECT string_agg(xmin::text, ',' ORDER BY seq) FROM "
                                        "ormik.records WHERE seq <= %1")
                             .arg(held[1]),
                         db),
             held[2]);  // the rows held before were not written again
    QCOMPARE(server_.Sql(QStringLiteral("SELECT string_agg(DISTINCT host, ',') FROM ormik.records "
                                        "WHERE seq > %1")
                             .arg(held[1]),
                         db),
             QStringLiteral("new-pc"));
  }

  // TLS as the address asks: the server's certificate checked against the plant's CA, or
  // refused when another CA signed it; plain when asked for.
  void tlsAsTheAddressAsks_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("connects");
    QTest::addColumn<bool>("tls");
    // CA/ stands for the temporary folder, whose path is known only when the test runs.
    QTest::newRow("verify-full, the plant's CA")
        << "sslmode=verify-full&sslrootcert=CA/ca.crt" << true << true;
    QTest::newRow("verify-full, another CA")
        << "sslmode=verify-full&sslrootcert=CA/other.crt" << false << false;
    QTest::newRow("require") << "sslmode=require" << true << true;
    QTest::newRow("disable") << "sslmode=disable" << true << false;
  }
  void tlsAsTheAddressAsks() {
    QFETCH(QString, query);
    QFETCH(bool, connects);
    QFETCH(bool, tls);
    const QString d = dir_.path();
    // The certificates are made for the first data row and used by the later ones. The server's
    // certificate is the last file made, so its presence means that the others are there.
    if (!QFile::exists(d + QStringLiteral("/server.crt"))) {
      const QString openssl = test::FindTool(QStringLiteral("openssl"));
      if (openssl.isEmpty()) QSKIP("openssl is not installed");
      QFile san(d + QStringLiteral("/san.cnf"));
      QVERIFY(san.open(QIODevice::WriteOnly));
      // verify-full also compares the host in the address with the certificate, so both ways of
      // naming this machine are listed.
      san.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n");
      san.close();
      // With -nodes the keys have no passphrase, so neither openssl nor the server stops to ask
      // for one.
      const QStringList key{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
      // Two independent authorities: the first signs the server's certificate, and the other
      // exists only to be the wrong one.
      for (const char* ca : {"ca", "other"}) {
        QVERIFY(test::Run(openssl, QStringList{"req", "-x509"} + key +
                                       QStringList{"-keyout", d + "/" + ca + ".key", "-out",
                                                   d + "/" + ca + ".crt", "-days", "2", "-subj",
                                                   QStringLiteral("/CN=ormik %1 CA").arg(ca)}));
      }
      QVERIFY(test::Run(openssl, QStringList{"req"} + key +
                                     QStringList{"-keyout", d + "/server.key", "-out",
                                                 d + "/server.csr", "-subj", "/CN=localhost"}));
      // The alternative names are given at signing, as openssl x509 does not take extensions over
      // from the request by default.
      QVERIFY(test::Run(openssl, {"x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.crt",
                                  "-CAkey", d + "/ca.key", "-CAcreateserial", "-out",
                                  d + "/server.crt", "-days", "2", "-extfile", d + "/san.cnf"}));
      QVERIFY(server_.UseTls(true, d + "/server.crt", d + "/server.key"));
    }
    const QString db = SimpleDatabase(QStringLiteral("console"));
    query.replace(QStringLiteral("CA/"), d + QStringLiteral("/"));
    PgPlantStore store(StoreFor(QStringLiteral("console"), db, 10000, {}, query));
    // The server reads its configuration again a moment after it is told to.
    if (connects) {
      // The macro evaluates the whole expression again until it holds or five seconds are over, so
      // a connection made before the server took up its new settings is tried anew.
      QTRY_VERIFY_WITH_TIMEOUT(store.Ready() && store.connection().sslInUse() == tls, 5000);
    } else {
      QVERIFY(!store.Ready());
      // The wording is OpenSSL's. It shows that the certificate was the reason, and not, say, a
      // server that could not be reached.
      QVERIFY2(store.error().find("certificate verify failed") != std::string::npos,
               store.error().c_str());
    }
  }
  void cleanupTestCase() {
    // initTestCase may skip before the server is started, hence the question. TLS is switched off
    // while the certificate files still exist in dir_.
    if (server_.running()) server_.UseTls(false);
  }

  // A database that takes a statement and never answers: the statement gives up after its
  // time-out, and a replication thread waiting on it ends at once when the program does.
  void aHangingDatabaseHoldsNothingUp() {
    const QString db = SimpleDatabase(QStringLiteral("console"));
    {
      // Makes the schema, so that there is a table to lock; the block closes this connection
      // before the lock is taken.
      PgPlantStore store(StoreFor(QStringLiteral("console"), db));
      QVERIFY(store.Ready());
    }
    QProcess holder;
    holder.start(
        test::FindTool(QStringLiteral("psql")),
        {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"),
         QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(server_.port()),
         QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-d"), db});
    QVERIFY(holder.waitForStarted());
    // The transaction is left open and psql goes on waiting for input, so the lock stays until the
    // process ends. This mode conflicts with all others, so even a plain SELECT has to wait.
    holder.write("BEGIN; LOCK TABLE ormik.records IN ACCESS EXCLUSIVE MODE;\n");
    // Writing to psql returns before the statement has run. Without this wait the calls below
    // could slip in ahead of the lock and succeed.
    QTRY_COMPARE_WITH_TIMEOUT(
        server_.Sql(
            QStringLiteral("SELECT count(*) FROM pg_locks WHERE granted AND mode = "
                           "'AccessExclusiveLock' AND relation = 'ormik.records'::regclass"),
            db),
        QStringLiteral("1"), 10000);

    // Short, so that the statement gives up within the ten seconds allowed below.
    PgPlantStore store(StoreFor(QStringLiteral("console"), db, 1500));
    QVERIFY(store.Ready());
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!store.Head("s"));
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    // Either side may notice first: the server cancels the statement, or the client stops waiting
    // and says so in its own words.
    QVERIFY2(QString::fromStdString(store.error()).contains(QStringLiteral("statement timeout")) ||
                 QString::fromStdString(store.error()).contains(QStringLiteral("не ответил")),
             store.error().c_str());

    const QString journal = dir_.filePath(QStringLiteral("hang.sqlite"));
    QVERIFY(Write(journal, Shift(3)));
    ReplicationThread::Settings settings;
    // A minute, far beyond what the test waits, so that a quick end of the thread can only come
    // from its being stopped and not from the statement's time-out.
    settings.store = StoreFor(QStringLiteral("console"), db, 60000);
    settings.journalPath = journal;
    // Declared before the thread, whose callback holds a reference to it, and atomic because the
    // callback need not run on the test's thread.
    std::atomic<int> reports{0};
    auto thread = std::make_unique<ReplicationThread>(
        settings, [&reports](const ReplicationReport&) { ++reports; });
    thread->Start();
    QTest::qWait(1500);  // at the stream's head, waiting for the lock
    timer.restart();
    // Destroying the object is what is timed: it has to stop the thread while its statement still
    // waits for the lock.
    thread.reset();
    QVERIFY2(timer.elapsed() < ReplicationThread::kStopWaitMs,
             qPrintable(QString::number(timer.elapsed())));
    // With psql gone the server rolls its transaction back and the lock is released.
    holder.kill();
    holder.waitForFinished();
  }
};

// Runs with a QCoreApplication and no window system, so the test needs no display.
QTEST_GUILESS_MAIN(TestPlantDbPg)
#include "tst_plantdbpg.moc"

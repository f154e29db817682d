// The plant database's core on fakes, in simulated time: the address and what libpq is
// asked, the status texts, and replication's rules (exactly once, in order, resumed from
// the database's highest record, checked before sending, a divergence stops the stream and
// nothing is overwritten, a failure waits and tries again).
#include <QtTest>
#include <functional>
#include <map>

#include "JournalReplication.h"
#include "JsonbText.h"
#include "PlantDbAddress.h"
#include "PlantDbSchema.h"
#include "ReplicationStatus.h"

using namespace ormik;

namespace {

// Builds the same record for the same number, so a test can fill the journal and the database
// separately and still expect them to match. Record(7) has fields {"net_kg":7.5}, hash "hash-7"
// and a time 7 s after the base. With chained false the hash stays unset, which makes the fake
// store compare the fields instead.
RecordAsStored Record(std::int64_t seq, bool chained = true) {
  RecordAsStored r;
  r.seq = seq;
  r.at = {1765785600000 + seq * 1000, 10800};
  r.kind = "batch";
  r.fields = "{\"net_kg\":" + std::to_string(seq) + ".5}";
  if (chained) r.hash = "hash-" + std::to_string(seq);
  return r;
}

// Both ends are included: Records(1, 234) gives 234 records, and a `from` above `to` gives none.
std::vector<RecordAsStored> Records(std::int64_t from, std::int64_t to, bool chained = true) {
  std::vector<RecordAsStored> out;
  for (std::int64_t seq = from; seq <= to; ++seq) out.push_back(Record(seq, chained));
  return out;
}

// Compares the content as well as the hash, and two unset hashes count as equal. Audit relies on
// this to notice a row whose fields changed while its hash did not.
bool Same(const RecordAsStored& a, const RecordAsStored& b) {
  return a.seq == b.seq && a.at.utcMs == b.at.utcMs && a.at.utcOffsetS == b.at.utcOffsetS &&
         a.kind == b.kind && a.fields == b.fields && a.hash == b.hash;
}

// The database as the store's contract says: a page goes in whole or not at all, a record
// held already is compared and never overwritten.
class FakeStore : public PlantStore {
 public:
  // Ordered by number, so the last entry is the head. Tests also write here directly, to play rows
  // left by an earlier run or changed by someone else.
  std::map<std::int64_t, RecordAsStored> rows;
  std::vector<std::string> problems;  // what each Touch said
  // Filled together with problems, so the same index in both belongs to the same Touch.
  std::vector<ScaleIdentity> touchedBy;
  // Only pages that went in are listed, not attempts, so the sum of the sizes shows whether
  // anything was sent twice.
  std::vector<std::size_t> pages;        // sizes of the pages stored
  std::vector<std::int64_t> pageFirsts;  // their first records
  std::vector<std::int64_t> auditFirsts;
  int drops = 0;
  // Counted down by Failing, which Ready, Head, Insert, Audit and Touch all go through. A value of
  // 1 is used up by whichever of them is called first.
  int failNext = 0;   // the next calls that fail
  bool down = false;  // every call fails
  // Run just before the next Insert (another writer's row, say).
  std::function<void()> beforeInsert;

  bool Ready() override { return !Failing(); }
  void Drop() override { ++drops; }
  std::string error() const override { return "нет связи с db:5432: connection refused"; }
  // The two empty answers differ: nullopt means the database could not be asked, a default record
  // means it was asked and holds nothing. Any stream but "s1", the one FakeJournal reports, is
  // answered as a failure.
  std::optional<RecordAsStored> Head(const std::string& stream) override {
    if (Failing() || stream != "s1") return std::nullopt;
    return rows.empty() ? RecordAsStored{} : rows.rbegin()->second;
  }
  // Works in two rounds so that a page is whole or absent: first every record is compared with the
  // row held, and only if none differs are they stored. On a difference the outcome carries that
  // record's number and nothing is added or listed in pages.
  std::optional<PageOutcome> Insert(const std::string&, const ScaleIdentity&,
                                    const std::vector<RecordAsStored>& page) override {
    // The exchange empties the hook before running it, so it fires for one Insert only. It runs
    // ahead of the comparison, which lets a test slip in a row after the head was read.
    if (beforeInsert) std::exchange(beforeInsert, nullptr)();
    if (Failing()) return std::nullopt;
    PageOutcome outcome;
    for (const RecordAsStored& r : page) {
      const auto held = rows.find(r.seq);
      // If either side has a hash, the hashes alone decide; the full comparison is for records
      // where neither has one. A row with altered fields but its old hash therefore passes here
      // and is found only by Audit.
      const bool differs =
          held != rows.end() &&
          (r.hash || held->second.hash ? held->second.hash != r.hash : !Same(held->second, r));
      if (differs) return PageOutcome{r.seq, 0};
    }
    // emplace leaves a row already held as it is and reports false for it, so added counts new
    // rows only: a page 11 to 20 with 11 already held adds 9.
    for (const RecordAsStored& r : page) outcome.added += rows.emplace(r.seq, r).second ? 1 : 0;
    pages.push_back(page.size());
    // front() needs a page with at least one record; an empty page must not reach this point.
    pageFirsts.push_back(page.front().seq);
    return outcome;
  }
  // Three answers: nullopt when the call failed, 0 when nothing differs, otherwise the number of
  // the first record that differs. Zero is free for this because the test records are numbered
  // from 1. A record with no row in the database is not counted as a difference.
  std::optional<std::int64_t> Audit(const std::string&, const std::string&,
                                    const std::vector<RecordAsStored>& records) override {
    if (Failing()) return std::nullopt;
    auditFirsts.push_back(records.front().seq);
    for (const RecordAsStored& r : records) {
      const auto held = rows.find(r.seq);
      if (held != rows.end() && !Same(held->second, r)) return r.seq;
    }
    return std::int64_t{0};
  }
  // A failed Touch leaves no trace, so problems and touchedBy hold only what the database would
  // really have taken.
  bool Touch(const std::string&, const ScaleIdentity& who, const std::string& problem) override {
    if (Failing()) return false;
    problems.push_back(problem);
    touchedBy.push_back(who);
    return true;
  }

 private:
  // Asking has a side effect: each call uses up one of failNext. With failNext at 1 and down
  // false, the first call fails and the second works; down matters only once failNext is 0.
  bool Failing() {
    if (failNext > 0) {
      --failNext;
      return true;
    }
    return down;
  }
};

// A journal held in memory that a test can lengthen, shorten or make unreadable between passes, as
// a running console or a bad disk would.
class FakeJournal : public ReplicaJournal {
 public:
  // Must stay in ascending order of seq: LastSeq takes the last element as the highest, and After
  // hands records out in the order they stand here.
  std::vector<RecordAsStored> records;
  bool unreadable = false;

  std::optional<std::string> Stream() override {
    if (unreadable) return std::nullopt;
    return std::string("s1");
  }
  // An empty journal answers 0, which is distinct from nullopt for one that cannot be read.
  std::optional<std::int64_t> LastSeq() override {
    if (unreadable) return std::nullopt;
    return records.empty() ? 0 : records.back().seq;
  }
  // Strictly after seq and at most max records: of 234 records, After(100, 100) gives 101 to 200
  // and After(200, 100) gives 201 to 234. Past the end the list is empty, not nullopt.
  std::optional<std::vector<RecordAsStored>> After(std::int64_t seq, std::size_t max) override {
    if (unreadable) return std::nullopt;
    std::vector<RecordAsStored> out;
    for (const RecordAsStored& r : records) {
      if (r.seq > seq && out.size() < max) out.push_back(r);
    }
    return out;
  }
  std::string error() const override { return "журнал j.sqlite не читается: disk I/O error"; }
};

// Sizes small enough for the tests to state exact page edges: 234 records go as 100, 100 and 34,
// and a walk over the held rows starts its pages at 1, 51, 101. Changing a number here changes
// those expectations.
JournalReplication::Settings Small() {
  JournalReplication::Settings settings;
  settings.identity = {"line2-scale1", "pc7", "/dev/ttyUSB0"};
  settings.pageRecords = 100;
  settings.pagesPerPass = 2;
  settings.auditRecords = 50;
  return settings;
}

// Passes as the replication thread would, in simulated time, until `until` or `done` holds.
struct Run {
  // The two fakes must stay declared above replication: members are built in the order of
  // declaration, and replication is given both of them in the constructor. It goes on using these
  // same objects, which is why a test can change them between passes.
  FakeStore store;
  FakeJournal journal;
  JournalReplication replication;
  std::int64_t nowMs = 0;

  explicit Run(JournalReplication::Settings settings = Small())
      : replication(store, journal, std::move(settings), 7) {}

  // Each pass at the time the last one asked for; returns the number of passes made.
  int PassUntil(std::int64_t untilMs, const std::function<bool()>& done = {}) {
    // The limit is a point on the simulated clock, not a duration. The condition is looked at
    // before each pass, so if it already holds no pass is made. When the limit ends the loop,
    // nowMs stands at the next requested time, which is past untilMs.
    int passes = 0;
    while (nowMs <= untilMs && !(done && done())) {
      const std::int64_t next = replication.Pass(nowMs);
      ++passes;
      // Keeps the simulated clock from running backwards if a pass asks for a time already gone.
      nowMs = std::max(next, nowMs);
      if (next == nowMs && passes > 100000) break;
    }
    return passes;
  }
  ReplicationState::Phase phase() const { return replication.state().phase; }
};

}  // namespace

// The slots share no state: each replication test makes its own Run with fresh fakes. Qt Test runs
// a slot once for each row of the slot with the same name and _data at its end, so the two names
// must be changed together.
class TestPlantDbCore : public QObject {
  Q_OBJECT

 private slots:
  void addressesAreReadAsLibpqReadsThem_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("hosts");  // host:port, ...
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("sslmode");
    QTest::newRow("full") << "postgresql://ormik@db.plant:6432/plant?sslmode=verify-full"
                          << "ormik"
                          << "db.plant:6432"
                          << "plant"
                          << "verify-full";
    // A port not given is left empty rather than filled in, hence the colon with nothing after it.
    QTest::newRow("short scheme, defaults") << "postgres://db.plant/plant"
                                            << ""
                                            << "db.plant:"
                                            << "plant"
                                            << "";
    QTest::newRow("primary and standby") << "postgresql://ormik@db1:5432,db2:5433/plant"
                                         << "ormik"
                                         << "db1:5432,db2:5433"
                                         << "plant"
                                         << "";
    // The brackets only fence the address off from the port and are not kept: "::1:5432" here is
    // host ::1 and port 5432.
    QTest::newRow("IPv6") << "postgresql://ormik@[::1]:5432/plant"
                          << "ormik"
                          << "::1:5432"
                          << "plant"
                          << "";
    // No host in the address still gives one entry, with host and port both empty, so the joined
    // text is a single colon and not an empty string.
    QTest::newRow("local socket") << "postgresql:///plant"
                                  << ""
                                  << ":"
                                  << "plant"
                                  << "";
    // The slashes are written as %2F because a plain one would end the host part; they are decoded
    // into the folder's path.
    QTest::newRow("socket folder") << "postgresql://%2Fvar%2Frun%2Fpostgresql/plant"
                                   << ""
                                   << "/var/run/postgresql:"
                                   << "plant"
                                   << "";
    QTest::newRow("escaped role") << "postgresql://%D0%BB%D0%B8%D0%BD%D0%B8%D1%8F@db/plant"
                                  << "линия"
                                  << "db:"
                                  << "plant"
                                  << "";
  }
  void addressesAreReadAsLibpqReadsThem() {
    QFETCH(QString, url);
    std::string error;
    const auto address = ParsePlantDbUrl(url.toStdString(), error);
    QVERIFY2(address, error.c_str());
    QTEST(QString::fromStdString(address->user), "user");
    QStringList hosts;
    for (const auto& host : address->hosts) {
      hosts << QString::fromStdString(host.host + ":" + host.port);
    }
    QTEST(hosts.join(','), "hosts");
    QTEST(QString::fromStdString(address->database), "database");
    // Rows without sslmode expect an empty text, so Option must answer an absent option with an
    // empty string.
    QTEST(QString::fromStdString(address->Option("sslmode")), "sslmode");
  }

  // A password never comes from the address, and no message repeats it.
  void passwordsAndOtherOptionsAreRefused_data() {
    QTest::addColumn<QString>("url");
    // A piece of the message the user must see, in the wording of the program. For a password it
    // names the file where the password belongs.
    QTest::addColumn<QString>("says");
    QTest::newRow("user:password@") << "postgresql://ormik:Secret1@db/plant"
                                    << "~/.pgpass";
    QTest::newRow("password=") << "postgresql://ormik@db/plant?sslmode=require&password=Secret1"
                               << "~/.pgpass";
    QTest::newRow("another password file") << "postgresql://ormik@db/plant?passfile=/tmp/x"
                                           << "параметр «passfile»";
    // The program fills libpq's options itself with the statement timeout, as the test of the
    // connection parameters shows.
    QTest::newRow("session options") << "postgresql://ormik@db/plant?options=-csearch_path%3Dx"
                                     << "параметр «options»";
    QTest::newRow("bad sslmode") << "postgresql://ormik@db/plant?sslmode=on"
                                 << "sslmode";
    QTest::newRow("other scheme") << "mysql://ormik@db/plant"
                                  << "postgresql://";
    // Ports end at 65535, so five digits alone do not make a valid one.
    QTest::newRow("bad port") << "postgresql://ormik@db:99999/plant"
                              << "порт";
    QTest::newRow("bad host") << "postgresql://ormik@db;rm/plant"
                              << "недопустимый знак";
    // An escape needs two hex digits after the percent sign, and here the address ends after one.
    QTest::newRow("bad escape") << "postgresql://ormik@db/pl%4"
                                << "%XX";
  }
  void passwordsAndOtherOptionsAreRefused() {
    QFETCH(QString, url);
    QFETCH(QString, says);
    std::string error;
    QVERIFY(!ParsePlantDbUrl(url.toStdString(), error));
    QVERIFY2(QString::fromStdString(error).contains(says), error.c_str());
    QVERIFY2(error.find("Secret1") == std::string::npos, error.c_str());
    // Hiding the password must also work on addresses the parser has just refused, since those too
    // may be shown to the user.
    QVERIFY(PlantDbUrlWithoutSecrets(url.toStdString()).find("Secret1") == std::string::npos);
  }

  // Checks the list of keywords handed to libpq. The 20000 ms given once must appear in two
  // places: tcp_user_timeout, for a peer that stops acknowledging data, and statement_timeout, for
  // a statement that the server does not finish.
  void libpqIsAskedToFindDeadPeersAndKeepToThePrimary() {
    std::string error;
    const auto address = ParsePlantDbUrl(
        "postgresql://ormik@db1:5432,db2/plant?sslmode=verify-full&connect_timeout=3", error);
    QVERIFY(address);
    const PlantDbParameters parameters =
        PlantDbConnectionParameters(*address, "/etc/ormik/pgpass", "ormik-console s1", 20000);
    const auto value = [&parameters](const std::string& key) {
      for (const auto& [k, v] : parameters) {
        if (k == key) return QString::fromStdString(v);
      }
      return QStringLiteral("<none>");
    };
    QCOMPARE(value("host"), QStringLiteral("db1,db2"));
    // libpq pairs the lists of hosts and ports by position, and an empty place means the default
    // port. Without the trailing comma a single 5432 would apply to both hosts.
    QCOMPARE(value("port"), QStringLiteral("5432,"));
    QCOMPARE(value("dbname"), QStringLiteral("plant"));
    QCOMPARE(value("sslmode"), QStringLiteral("verify-full"));
    QCOMPARE(value("connect_timeout"), QStringLiteral("3"));  // given: kept
    QCOMPARE(value("passfile"), QStringLiteral("/etc/ormik/pgpass"));
    // With several hosts libpq passes over a server that takes no writes, so a standby listed
    // first does not catch the connection.
    QCOMPARE(value("target_session_attrs"), QStringLiteral("read-write"));
    QCOMPARE(value("keepalives"), QStringLiteral("1"));
    QCOMPARE(value("tcp_user_timeout"), QStringLiteral("20000"));
    QCOMPARE(value("options"), QStringLiteral("-c statement_timeout=20000"));
    QCOMPARE(value("client_encoding"), QStringLiteral("UTF8"));
    QCOMPARE(value("password"), QStringLiteral("<none>"));
    // The place shown to people spells out the default port 5432 for db2, although the parameters
    // above leave it empty.
    QCOMPARE(QString::fromStdString(PlantDbPlace(*address)),
             QStringLiteral("db1:5432,db2:5432/plant"));
  }

  // Told once: a password that crossed the network readable by anyone on the way.
  void aPlainPasswordToAnotherMachineIsWarnedAbout_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("password");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<bool>("warned");
    QTest::newRow("plain, another machine") << "db.plant" << true << false << true;
    QTest::newRow("TLS") << "db.plant" << true << true << false;
    QTest::newRow("no password asked") << "db.plant" << false << false << false;
    // Traffic to a loopback address or a local socket does not leave the machine, so a password
    // without TLS gives no warning in these rows.
    QTest::newRow("loopback") << "127.0.0.1" << true << false << false;
    QTest::newRow("localhost") << "localhost" << true << false << false;
    QTest::newRow("IPv6 loopback") << "::1" << true << false << false;
    QTest::newRow("local socket") << "/var/run/postgresql" << true << false << false;
    // A host name may begin with 127, so comparing the first characters is not enough to call it
    // loopback.
    QTest::newRow("127 as a name's start") << "127.example.com" << true << false << true;
  }
  void aPlainPasswordToAnotherMachineIsWarnedAbout() {
    QFETCH(QString, host);
    QFETCH(bool, password);
    QFETCH(bool, tls);
    QFETCH(bool, warned);
    // An empty text means there is nothing to warn about.
    const std::string text = PlainPasswordWarning(host.toStdString(), password, tls);
    QCOMPARE(!text.empty(), warned);
    if (warned) {
      QCOMPARE(QString::fromStdString(text),
               QStringLiteral("База завода: пароль идёт к %1 открытым текстом (без TLS); для "
                              "защиты задайте в адресе sslmode=verify-full")
                   .arg(host));
    }
  }

  void jsonbTakesWhatTheJournalWrote_data() {
    QTest::addColumn<QString>("fields");
    QTest::addColumn<bool>("taken");
    QTest::newRow("journal's") << "{\"net_kg\":12.1,\"after_gap\":false,\"text\":\"ПОМЕХА\"}"
                               << true;
    QTest::newRow("empty") << "{}" << true;
    // PostgreSQL's jsonb cannot hold the character U+0000, even escaped, and would refuse the
    // statement; the text is turned down before it gets that far.
    QTest::newRow("NUL escaped") << "{\"text\":\"a\\u0000b\"}" << false;
    QTest::newRow("not an object") << "[1,2]" << false;
    QTest::newRow("cut short") << "{\"net_kg\":12.1" << false;
  }
  void jsonbTakesWhatTheJournalWrote() {
    QFETCH(QString, fields);
    QFETCH(bool, taken);
    const auto text = JsonbText(fields.toStdString());
    QCOMPARE(text.has_value(), taken);
    // Accepted text comes back unchanged, with the order of keys and the form of numbers as the
    // journal wrote them.
    if (taken) QCOMPARE(QString::fromStdString(*text), fields);
  }

  // In a PostgreSQL array literal commas and braces are syntax and an unquoted NULL is a null.
  // Quoting each element keeps such text as data, with quotes and backslashes escaped inside; only
  // nullopt is written as a bare NULL.
  void arraysQuoteEveryElement() {
    const std::string literal =
        TextArrayLiteral({std::string("ab"), std::nullopt, std::string("a\"b\\c,{}")});
    QCOMPARE(QString::fromStdString(literal), QStringLiteral("{\"ab\",NULL,\"a\\\"b\\\\c,{}\"}"));
    QCOMPARE(QString::fromStdString(TextArrayLiteral({})), QStringLiteral("{}"));
  }

  // The schema compiled into the program and the SQL document must match byte for byte, so an edit
  // to one alone fails here. The file is opened without text mode, so line ends count too.
  void theBuiltInSchemaIsTheDocumentsOwn() {
    const std::string sql = PlantSchemaSql();
    QVERIFY(sql.find("CREATE TABLE IF NOT EXISTS ormik.records") != std::string::npos);
    // The version the program reads is the one the file writes.
    QVERIFY(sql.find("('schema_version', '" + std::to_string(kPlantSchemaVersion) + "')") !=
            std::string::npos);
    QFile document(QStringLiteral(ORMIK_PLANT_DB_SQL_PATH));
    QVERIFY(document.open(QIODevice::ReadOnly));
    QCOMPARE(QByteArray(sql.c_str()), document.readAll());
  }

  void ageAndLagReadAsAPersonSaysThem_data() {
    QTest::addColumn<qint64>("records");
    QTest::addColumn<qint64>("ageMs");  // -1: unknown
    QTest::addColumn<QString>("text");
    QTest::newRow("the issue's") << qint64(1234) << qint64(180000)
                                 << QStringLiteral("отстаёт на 1\u00a0234 записи, 3 мин");
    QTest::newRow("one") << qint64(1) << qint64(45000) << "отстаёт на 1 запись, 45 с";
    // Eleven takes the plural of the many although it ends in 1, whereas 21 takes the singular.
    // The age is cut, not rounded: 59999 ms is still 59 с.
    QTest::newRow("eleven") << qint64(11) << qint64(59999) << "отстаёт на 11 записей, 59 с";
    QTest::newRow("twenty-one") << qint64(21) << qint64(-1) << "отстаёт на 21 запись";
    // 7500000 ms is 7500 s, that is 2 h and 300 s, shown as 2 ч 5 мин. Two units are given at
    // most, and a zero second one is dropped, as in the whole hour below.
    QTest::newRow("hours") << qint64(5) << qint64(7500000) << "отстаёт на 5 записей, 2 ч 5 мин";
    QTest::newRow("whole hour") << qint64(2) << qint64(3600000) << "отстаёт на 2 записи, 1 ч";
    QTest::newRow("days") << qint64(1000000) << qint64(3 * 86400000LL + 4 * 3600000LL)
                          << QStringLiteral("отстаёт на 1\u00a0000\u00a0000 записей, 3 дн 4 ч");
  }
  void ageAndLagReadAsAPersonSaysThem() {
    QFETCH(qint64, records);
    QFETCH(qint64, ageMs);
    const std::optional<std::int64_t> age =
        ageMs < 0 ? std::nullopt : std::optional<std::int64_t>(ageMs);
    QTEST(QString::fromStdString(LagText(records, age)), "text");
  }

  void statusSaysWhereReplicationStands_data() {
    QTest::addColumn<int>("phase");
    QTest::addColumn<qint64>("sent");  // -1: unknown
    QTest::addColumn<qint64>("local");
    QTest::addColumn<qint64>("oldestAgeMs");  // -1: unknown
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("behind");  // told in the status bar itself
    using P = ReplicationState::Phase;
    QTest::newRow("starting") << int(P::Starting) << qint64(-1) << qint64(0) << qint64(-1)
                              << "База завода: подключение к db:5432/plant" << false;
    QTest::newRow("caught up") << int(P::CaughtUp) << qint64(10) << qint64(10) << qint64(-1)
                               << "База завода: журнал передан (db:5432/plant)" << false;
    // The lag is local minus sent: 1244 - 10 = 1234 records.
    QTest::newRow("lagging") << int(P::Sending) << qint64(10) << qint64(1244) << qint64(180000)
                             << QStringLiteral("База завода: отстаёт на 1\u00a0234 записи, 3 мин")
                             << true;
    // A second's gathering is no lag to tell.
    QTest::newRow("just committed") << int(P::Sending) << qint64(10) << qint64(12) << qint64(900)
                                    << "База завода: журнал передан (db:5432/plant)" << false;
    // 125000 ms is told as 2 мин, and the wait of 7600 ms set below as 8 с.
    QTest::newRow("down, lagging")
        << int(P::Retrying) << qint64(10) << qint64(15) << qint64(125000)
        << "База завода: нет связи с db:5432: refused, повтор через 8 с; отстаёт на 5 записей, "
           "2 мин"
        << true;
    // With the database's head unknown there is no number to subtract from, so no lag is named;
    // the state still counts as behind.
    QTest::newRow("down, never reached")
        << int(P::Retrying) << qint64(-1) << qint64(15) << qint64(-1)
        << "База завода: нет связи с db:5432: refused, повтор через 8 с" << true;
    QTest::newRow("diverged")
        << int(P::Diverged) << qint64(16) << qint64(20) << qint64(-1)
        << "База завода: передача журнала остановлена: расхождение журнала с базой завода, "
           "запись №17"
        << true;
  }
  void statusSaysWhereReplicationStands() {
    QFETCH(int, phase);
    QFETCH(qint64, sent);
    QFETCH(qint64, local);
    QFETCH(qint64, oldestAgeMs);
    ReplicationState state;
    state.phase = static_cast<ReplicationState::Phase>(phase);
    if (sent >= 0) state.sentSeq = sent;
    state.localLastSeq = local;
    constexpr std::int64_t kNow = 1765785600000;
    if (oldestAgeMs >= 0) state.oldestUnsentUtcMs = kNow - oldestAgeMs;
    // Error, retry time and diverged record are set for every row, so the rows in other phases
    // also prove that these do not leak into their texts.
    state.error = "нет связи с db:5432: refused";
    state.retryInMs = 7600;
    state.divergedAt = 17;
    QTEST(QString::fromStdString(ReplicationStatusText(state, "db:5432/plant", kNow)), "text");
    QTEST(ReplicationBehind(state, kNow), "behind");
  }

  void everyRecordGoesOnceInPagesInOrder() {
    Run run;
    run.journal.records = Records(1, 234);
    run.PassUntil(60000, [&] { return run.phase() == ReplicationState::Phase::CaughtUp; });
    QCOMPARE(run.phase(), ReplicationState::Phase::CaughtUp);
    QCOMPARE(run.store.pages, (std::vector<std::size_t>{100, 100, 34}));
    QCOMPARE(run.store.pageFirsts, (std::vector<std::int64_t>{1, 101, 201}));
    QCOMPARE(run.store.rows.size(), std::size_t{234});
    for (const RecordAsStored& r : run.journal.records) QVERIFY(Same(run.store.rows.at(r.seq), r));
    QCOMPARE(run.replication.state().Lag(), std::int64_t{0});
    // Its row in ormik.scales names who sends the stream, and no problem.
    QVERIFY(!run.store.touchedBy.empty());
    QCOMPARE(QString::fromStdString(run.store.touchedBy.front().scale),
             QStringLiteral("line2-scale1"));
    QCOMPARE(run.store.problems.front(), std::string());

    // New records: only they go.
    run.journal.records.push_back(Record(235));
    run.journal.records.push_back(Record(236));
    // A single pass at the current time is enough for both new records, and they go together as
    // one page of 2.
    run.replication.Pass(run.nowMs);
    QCOMPARE(run.store.pageFirsts.back(), std::int64_t{235});
    QCOMPARE(run.store.pages.back(), std::size_t{2});
  }

  // A new PC, or a local state lost: where to go on from is the database's.
  void resumesFromTheDatabasesHighestRecord() {
    // Replication starts here with no memory of its own; only the 300 rows in the store can tell
    // it to begin at 301. The remaining 100 records fill exactly one page.
    Run run;
    run.journal.records = Records(1, 400);
    for (const RecordAsStored& r : Records(1, 300)) run.store.rows.emplace(r.seq, r);
    run.PassUntil(60000, [&] { return run.phase() == ReplicationState::Phase::CaughtUp; });
    QCOMPARE(run.store.pageFirsts, std::vector<std::int64_t>{301});
    QCOMPARE(run.store.rows.size(), std::size_t{400});
  }

  // The database holds a record otherwise than the journal: the stream stops there, nothing
  // after it is sent and nothing in the database is changed; ormik.scales says why.
  void aDivergenceStopsTheStreamAndOverwritesNothing_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("at");
    QTest::newRow("head's hash differs") << 0 << qint64(10);
    // The number reported is the database's head, 12, a record that the journal of 10 does not
    // have.
    QTest::newRow("database ahead of the journal") << 1 << qint64(12);
    QTest::newRow("unchained head's fields differ") << 2 << qint64(10);
    QTest::newRow("page meets a row held otherwise") << 3 << qint64(15);
    QTest::newRow("row changed below the head") << 4 << qint64(4);
  }
  void aDivergenceStopsTheStreamAndOverwritesNothing() {
    QFETCH(int, kind);
    QFETCH(qint64, at);
    Run run;
    // Only kind 2 works without hashes, so that the fields alone must give the difference away.
    const bool chained = kind != 2;
    run.journal.records = Records(1, 20, chained);
    for (const RecordAsStored& r : Records(1, kind == 1 ? 12 : 10, chained)) {
      run.store.rows.emplace(r.seq, r);
    }
    if (kind == 1) run.journal.records.resize(10);
    // A copy of the row held, or for kind 3, where 15 is not in the database yet, a fresh record.
    // The end of the test compares the row with this copy to show that it was not overwritten.
    RecordAsStored changed = run.store.rows.count(at) ? run.store.rows.at(at) : Record(at);
    if (kind == 0) changed.hash = "recomputed";
    // For kind 4 the hash stays as it was, so comparing hashes would not find the change; the walk
    // compares the whole record.
    if (kind == 2 || kind == 4) changed.fields = "{\"net_kg\":99.5}";
    if (kind == 3) {
      changed.hash = "another writer's";
      // The row for 15 appears after the head was read as 10, just as the page from 11 on is being
      // stored. The whole page is refused, so 11 to 14 do not go in either. The lambda holds its
      // own copy of the row.
      run.store.beforeInsert = [&run, changed] { run.store.rows.emplace(changed.seq, changed); };
    } else if (kind == 4) {
      // Found by the walk over what the database held, once the rest is sent.
      run.PassUntil(60000, [&] { return run.phase() == ReplicationState::Phase::CaughtUp; });
      run.store.rows[at] = changed;
    } else {
      run.store.rows[at] = changed;
    }
    // Counted before the divergence is met. In kind 3 the other writer's row is still to come,
    // hence one more: 10 rows now, 11 at the end.
    const std::size_t rowsBefore = run.store.rows.size() + (kind == 3 ? 1 : 0);
    // A row changed below the head is found by the next walk, a day later at the latest.
    run.PassUntil(run.nowMs + 25LL * 3600 * 1000,
                  [&] { return run.phase() == ReplicationState::Phase::Diverged; });
    QCOMPARE(run.phase(), ReplicationState::Phase::Diverged);
    QCOMPARE(run.replication.state().divergedAt, std::int64_t(at));
    QCOMPARE(run.store.problems.back(), DivergenceText(at));
    QCOMPARE(QString::fromStdString(DivergenceText(at)),
             QStringLiteral("расхождение журнала с базой завода, запись №%1").arg(at));
    QVERIFY(Same(run.store.rows.at(at), changed));
    // Stopped for good: records to come are not sent either.
    run.journal.records.push_back(Record(21, chained));
    const std::size_t pages = run.store.pages.size();
    // Ten more simulated minutes with a new record waiting: neither the number of pages nor the
    // number of rows may move.
    run.PassUntil(run.nowMs + 600000);
    QCOMPARE(run.store.pages.size(), pages);
    QCOMPARE(run.store.rows.size(), rowsBefore);
  }

  // The database down: tried again after 1, 2, 4, 8, 16, 30 s (each ±¼), the lag told;
  // back up, it goes on from the database's highest record, every record once.
  void aDatabaseDownIsTriedAgainAndLosesNothing() {
    Run run;
    run.journal.records = Records(1, 150);
    // One failed call is enough to end the pass in Retrying, before the database's head was
    // learned.
    run.store.failNext = 1;
    run.nowMs = run.replication.Pass(run.nowMs);
    QCOMPARE(run.phase(), ReplicationState::Phase::Retrying);
    QVERIFY(!run.replication.state().sentSeq);  // never reached: no lag known
    run.PassUntil(60000, [&] { return run.phase() == ReplicationState::Phase::CaughtUp; });
    QCOMPARE(run.store.rows.size(), std::size_t{150});
    // Held long enough that the waits start again from a second.
    run.PassUntil(run.nowMs + 40000);

    // Down in the middle of a burst: what was stored stays, the rest follows once.
    run.journal.records = Records(1, 650);
    run.store.down = true;
    const std::int64_t downAt = run.nowMs;
    std::vector<std::int64_t> waits;
    // Gathers the wait asked for after each failed pass. 120 s is long enough for the seven
    // checked below: 1+2+4+8+16+30+30 is 91 s, and with a quarter more on each 113.75 s.
    while (run.nowMs < downAt + 120000) {
      const std::int64_t next = run.replication.Pass(run.nowMs);
      waits.push_back(next - run.nowMs);
      run.nowMs = next;
    }
    QCOMPARE(run.phase(), ReplicationState::Phase::Retrying);
    const std::int64_t steps[] = {1000, 2000, 4000, 8000, 16000, 30000, 30000};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
      // The bounds of the random part: the first wait may be 750 to 1250 ms, the longest 22500 to
      // 37500 ms.
      QVERIFY2(waits[i] >= steps[i] * 3 / 4 && waits[i] <= steps[i] * 5 / 4,
               qPrintable(QStringLiteral("wait %1: %2 ms").arg(i).arg(waits[i])));
    }
    QVERIFY(run.store.drops > 0);
    // The head learned before the outage is kept, so the lag can still be told while the database
    // is away: 650 - 150 = 500, the oldest unsent being 151.
    QCOMPARE(run.replication.state().Lag(), std::int64_t{500});
    QCOMPARE(run.replication.state().oldestUnsentUtcMs, std::optional(Record(151).at.utcMs));
    const std::string status = ReplicationStatusText(run.replication.state(), "db:5432/plant",
                                                     Record(151).at.utcMs + 240000);
    QVERIFY2(
        QString::fromStdString(status).endsWith(QStringLiteral("; отстаёт на 500 записей, 4 мин")),
        status.c_str());
    run.store.down = false;
    run.PassUntil(run.nowMs + 60000,
                  [&] { return run.phase() == ReplicationState::Phase::CaughtUp; });
    QCOMPARE(run.store.rows.size(), std::size_t{650});
    std::size_t sent = 0;
    for (const std::size_t page : run.store.pages) sent += page;
    QCOMPARE(sent, std::size_t{650});  // none twice
  }

  void aJournalNotReadableIsTriedAgain() {
    Run run;
    run.journal.records = Records(1, 5);
    run.journal.unreadable = true;
    const std::int64_t next = run.replication.Pass(0);
    QCOMPARE(run.phase(), ReplicationState::Phase::JournalUnreadable);
    // A journal that cannot be read has its own fixed wait, apart from the growing waits for the
    // database. Small() leaves it at its default, which the status below shows as 2 с.
    QCOMPARE(next, Small().journalRetryMs);
    QVERIFY(
        QString::fromStdString(ReplicationStatusText(run.replication.state(), "db:5432/plant", 0))
            .contains(
                QStringLiteral("журнал j.sqlite не читается: disk I/O error, повтор через 2 с")));
    run.journal.unreadable = false;
    run.nowMs = next;
    run.PassUntil(60000, [&] { return run.phase() == ReplicationState::Phase::CaughtUp; });
    QCOMPARE(run.store.rows.size(), std::size_t{5});
  }

  // The records the database held are walked a page at a time, paced, then again a day
  // later; last_seen is kept once a minute while nothing is sent.
  void whatTheDatabaseHeldIsWalkedAtAPace() {
    Run run;
    run.journal.records = Records(1, 180);
    // The database starts with 120 of the 180 records. The first walk covers just those, in pages
    // from 1, 51 and 101; the 60 sent during this run are left for the next walk.
    for (const RecordAsStored& r : Records(1, 120)) run.store.rows.emplace(r.seq, r);
    run.PassUntil(10000);
    QCOMPARE(run.store.auditFirsts, (std::vector<std::int64_t>{1, 51, 101}));
    const std::size_t touches = run.store.problems.size();
    // Limits are absolute, so this runs on to 125 s. It takes in the minute marks at 60 and 120 s
    // with some room, and no new walk may start in that time.
    run.PassUntil(125000);
    QCOMPARE(run.store.auditFirsts.size(), std::size_t{3});
    QCOMPARE(run.store.problems.size(), touches + 2);  // at one and at two minutes
    // A day and 10 s from the start leaves time for the four paced pages of the second walk, the
    // last of them holding 151 to 180.
    run.PassUntil(24LL * 3600 * 1000 + 10000);
    // The next walk covers everything held by then.
    QCOMPARE(run.store.auditFirsts, (std::vector<std::int64_t>{1, 51, 101, 1, 51, 101, 151}));
  }
};

// Needs no display: the guiless main makes a QCoreApplication, and since time is simulated the
// days in these tests pass without waiting.
QTEST_GUILESS_MAIN(TestPlantDbCore)
#include "tst_plantdbcore.moc"

// Two consoles, each on its own simulator dosing with alarms, replicate into one
// PostgreSQL that the test starts: the database stopped for 20 s and started again while one
// console is killed and started again, then every record of both journals is in
// ormik.records once, with the journal's hash and bytes; the journal copied to a new PC (a
// fresh settings folder) goes on from the database's last record.
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "ConsoleProcess.h"
#include "PostgresServer.h"
#include "SimRig.h"

using namespace ormik::test;

namespace {

struct JournalRow {
  qint64 seq = 0;
  QString hash;
  QByteArray fields;
};

// The journal's records as its file holds them, and its stream.
std::vector<JournalRow> ReadJournal(const QString& path, QString& stream) {
  std::vector<JournalRow> rows;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (db.open()) {
      QSqlQuery q(db);
      q.exec(QStringLiteral("SELECT value FROM journal_meta WHERE key = 'stream'"));
      if (q.next()) stream = q.value(0).toString();
      q.exec(QStringLiteral("SELECT seq, hash, fields FROM records ORDER BY seq"));
      while (q.next()) {
        rows.push_back(
            {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString().toUtf8()});
      }
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("check"));
  return rows;
}

}  // namespace

class TestPlantDbConsoles : public QObject {
  Q_OBJECT

  PostgresServer server_;
  QTemporaryDir dir_;
  QString credentials_;

  void StartConsole(ConsoleProcess& console, const SimRig& sim, const QString& journal,
                    const QString& scale, const QString& config) {
    console.Env(QStringLiteral("XDG_CONFIG_HOME"), config)
        .Env(QStringLiteral("XDG_DATA_HOME"), config)
        .AppendOutputTo(dir_.filePath(scale + QStringLiteral(".log")));
    QVERIFY(console.Start({"--port", sim.link(), "--journal", journal, "--mqtt-name", scale,
                           "--plant-db", server_.Url(QStringLiteral("console"), "plant"),
                           "--plant-db-credentials", credentials_}));
  }
  qint64 InDatabase(const QString& stream) {
    if (!server_.running()) return -1;
    return server_
        .Sql(QStringLiteral("SELECT count(*) FROM ormik.records WHERE stream = '%1'").arg(stream),
             QStringLiteral("plant"))
        .toLongLong();
  }
  QString StreamOf(const QString& journal) {
    QString stream;
    ReadJournal(journal, stream);
    return stream;
  }

  // Every record of the journal is in the database once, with its hash and its bytes.
  void CheckAllThere(const QString& journal) {
    QString stream;
    const std::vector<JournalRow> mine = ReadJournal(journal, stream);
    QVERIFY(!mine.empty());
    const QStringList rows =
        server_
            .Sql(QStringLiteral("SELECT seq, hash, encode(convert_to(fields, 'UTF8'), 'hex') "
                                "FROM ormik.records WHERE stream = '%1' ORDER BY seq")
                     .arg(stream),
                 QStringLiteral("plant"))
            .split(QLatin1Char('\n'));
    QCOMPARE(rows.size(), static_cast<int>(mine.size()));
    for (std::size_t i = 0; i < mine.size(); ++i) {
      const QStringList f = rows[static_cast<int>(i)].split(QLatin1Char('|'));
      QCOMPARE(f[0].toLongLong(), mine[i].seq);
      QCOMPARE(f[1], mine[i].hash);
      QCOMPARE(QByteArray::fromHex(f[2].toLatin1()), mine[i].fields);
    }
    QCOMPARE(server_.Sql(QStringLiteral("SELECT count(*) FROM ormik.chain_check WHERE stream = "
                                        "'%1' AND NOT (intact AND coalesce(step, 1) = 1)")
                             .arg(stream),
                         QStringLiteral("plant")),
             QStringLiteral("0"));
  }

 private slots:
  void initTestCase() {
    QString why;
    if (!PostgresServer::Available(why)) QSKIP(qPrintable(why));
    QVERIFY(dir_.isValid());
    QVERIFY(server_.Start());
    credentials_ = dir_.filePath(QStringLiteral("pgpass"));
    QVERIFY(
        server_.MakeRole(QStringLiteral("console"), QStringLiteral("Pw-plant-7"), credentials_));
    QVERIFY(server_.MakeSimpleDatabase(QStringLiteral("plant"), QStringLiteral("console")));
  }

  void anOutageAndAKillLoseNothingAndRepeatNothing() {
    SimRig simA, simB;
    if (!simA.Start(dir_.filePath(QStringLiteral("ttyA"))) ||
        !simB.Start(dir_.filePath(QStringLiteral("ttyB")))) {
      QSKIP("no pseudo-terminal here");
    }
    const QString journalA = dir_.filePath(QStringLiteral("a.sqlite"));
    const QString journalB = dir_.filePath(QStringLiteral("b.sqlite"));
    const QString config = dir_.filePath(QStringLiteral("config"));
    ConsoleProcess a, b;
    StartConsole(a, simA, journalA, QStringLiteral("scaleA"), config);
    StartConsole(b, simB, journalB, QStringLiteral("scaleB"), config);
    simA.Do(QStringLiteral("start"));
    simB.Do(QStringLiteral("start"));
    QTimer alarms;
    int code = 0;
    QObject::connect(&alarms, &QTimer::timeout,
                     [&] { simA.Do(QStringLiteral("alarm-once %1").arg(1 + code++ % 5)); });
    alarms.start(2000);
    QTRY_VERIFY_WITH_TIMEOUT(!StreamOf(journalA).isEmpty() && !StreamOf(journalB).isEmpty(), 10000);
    const QString streamA = StreamOf(journalA);
    const QString streamB = StreamOf(journalB);
    QTRY_VERIFY_WITH_TIMEOUT(InDatabase(streamA) >= 5 && InDatabase(streamB) >= 5, 20000);

    // The database away for 20 s; meanwhile B is killed and started again.
    QVERIFY(server_.Stop());
    QTest::qWait(5000);
    QVERIFY(b.Kill());
    QTest::qWait(5000);
    ConsoleProcess again;
    StartConsole(again, simB, journalB, QStringLiteral("scaleB"), config);
    QTest::qWait(10000);
    QVERIFY(server_.Start());

    // Quiet, then every record of both journals arrives, once.
    alarms.stop();
    simA.Do(QStringLiteral("stop"));
    simB.Do(QStringLiteral("stop"));
    QTest::qWait(2000);
    const auto last = [](const QString& journal) {
      QString stream;
      const auto rows = ReadJournal(journal, stream);
      return rows.empty() ? qint64(0) : static_cast<qint64>(rows.size());
    };
    // The waits after a 20 s outage: 1, 2, 4, 8, 16 s, each up to a quarter longer.
    QTRY_VERIFY_WITH_TIMEOUT(
        InDatabase(streamA) == last(journalA) && InDatabase(streamB) == last(journalB), 60000);
    CheckAllThere(journalA);
    CheckAllThere(journalB);
    QVERIFY(server_
                .Sql(QStringLiteral("SELECT count(*) FROM ormik.records WHERE stream = '%1' AND "
                                    "kind = 'unclean_stop'")
                         .arg(streamB),
                     QStringLiteral("plant"))
                .toInt() >= 1);
    QCOMPARE(
        server_.Sql(QStringLiteral("SELECT stream = '%1', scale, port LIKE '%ttyB', problem IS "
                                   "NULL FROM ormik.scales ORDER BY scale")
                        .arg(streamA),
                    QStringLiteral("plant")),
        QStringLiteral("t|scaleA|f|t\nf|scaleB|t|t"));
    QFile log(dir_.filePath(QStringLiteral("scaleB.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString said = QString::fromUtf8(log.readAll());
    QVERIFY2(said.contains(QStringLiteral("База завода: нет связи с 127.0.0.1")), qPrintable(said));
    QVERIFY(said.contains(QStringLiteral("База завода: журнал передан")));
    QVERIFY(!said.contains(QStringLiteral("Pw-plant-7")));

    // B's journal on a new PC, with nothing else of the old one: it goes on from the
    // database's last record.
    QVERIFY(again.Terminate());
    const QString moved = dir_.filePath(QStringLiteral("new-pc/b.sqlite"));
    QVERIFY(QDir().mkpath(QFileInfo(moved).path()));
    for (const char* suffix : {"", "-wal"}) {
      if (QFile::exists(journalB + suffix)) QVERIFY(QFile::copy(journalB + suffix, moved + suffix));
    }
    ConsoleProcess moved1;
    StartConsole(moved1, simB, moved, QStringLiteral("scaleB"),
                 dir_.filePath(QStringLiteral("new-pc/config")));
    QTRY_VERIFY_WITH_TIMEOUT(last(moved) > last(journalB), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(InDatabase(streamB) == last(moved), 20000);
    CheckAllThere(moved);
    QVERIFY(moved1.Terminate());
    QVERIFY(a.Terminate());
  }
};

QTEST_MAIN(TestPlantDbConsoles)
#include "tst_plantdbconsoles.moc"

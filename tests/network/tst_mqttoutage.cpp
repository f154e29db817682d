// The console as its own process against a real broker: a broker outage of 10 s while the
// simulator doses with alarms loses no event; a restart of the console goes on after the
// acknowledged record; a killed or frozen console is announced "offline" by the broker.
#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>

#include "ConsoleProcess.h"
#include "MqttRig.h"

using namespace ormik::test;

namespace {

constexpr int kKeepAliveS = 5;  // libmosquitto's least

double NowS() {
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

std::vector<std::int64_t> Seqs(const std::vector<Message>& events) {
  std::vector<std::int64_t> seqs;
  for (const Message& m : events) seqs.push_back(m.json().value("seq").toInteger());
  return seqs;
}

// What a consumer keeps when it drops a record it has seen by its number.
std::vector<std::int64_t> Kept(const std::vector<std::int64_t>& seqs) {
  std::vector<std::int64_t> kept;
  for (const std::int64_t s : seqs) {
    if (kept.empty() || s > kept.back()) kept.push_back(s);
  }
  return kept;
}

std::int64_t JournalQuery(const QString& path, const QString& sql) {
  std::int64_t value = -1;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (db.open()) {
      QSqlQuery q(db);
      if (q.exec(sql) && q.next()) value = q.value(0).toLongLong();
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("check"));
  return value;
}

}  // namespace

class TstMqttOutage : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString link_;
  SimRig sim_;

  void StartConsole(ConsoleProcess& console, int port, const QString& journal) {
    console.Env(QStringLiteral("ORMIK_MQTT_KEEPALIVE_S"), QString::number(kKeepAliveS))
        .AppendOutputTo(dir_.filePath("console.log"));
    QVERIFY(
        console.Start({"--port", link_, "--journal", journal, "--mqtt",
                       QStringLiteral("mqtt://127.0.0.1:%1").arg(port), "--mqtt-name", "scale1"}));
  }

 private slots:
  void initTestCase() {
    QString why;
    if (!HaveTools({"mosquitto", "mosquitto_sub"}, why)) QSKIP(qPrintable(why));
    QVERIFY(dir_.isValid());
  }
  void init() {
    link_ = dir_.filePath(QStringLiteral("tty-%1").arg(QTest::currentTestFunction()));
    if (!sim_.Start(link_, {}, 10)) QSKIP("no pseudo-terminal here");
  }
  void cleanup() { sim_.Stop(); }

  void brokerAwayTenSecondsWhileDosingWithAlarmsLosesNothing() {
    QTemporaryDir brokerDir;
    Broker broker(brokerDir.path());
    QVERIFY(broker.Start());
    // A consumer with a session the broker keeps across its restart.
    Subscriber sub;
    QVERIFY(sub.Start(broker.port(), QStringLiteral("ormik/scale1/event"),
                      {"-c", "-i", "ormik-test-consumer"}));
    const QString journal = dir_.filePath("outage.sqlite");
    ConsoleProcess console;
    StartConsole(console, broker.port(), journal);
    QTRY_VERIFY_WITH_TIMEOUT(Seqs(sub.Messages()).size() >= 1, 10000);

    // Dosing, and an alarm reply every 1.5 s: batches, dosing periods and alarm episodes.
    sim_.Do("start");
    QTimer alarms;
    int alarmCode = 0;
    QObject::connect(&alarms, &QTimer::timeout,
                     [&] { sim_.Do(QStringLiteral("alarm-once %1").arg(1 + alarmCode++ % 5)); });
    alarms.start(1500);
    QTRY_VERIFY_WITH_TIMEOUT(Seqs(sub.Messages()).size() >= 6, 20000);

    broker.Terminate();
    const std::int64_t beforeOutage = JournalQuery(journal, "SELECT max(seq) FROM records");
    QTest::qWait(10000);
    const std::int64_t duringOutage = JournalQuery(journal, "SELECT max(seq) FROM records");
    QVERIFY2(duringOutage >= beforeOutage + 5,
             qPrintable(QStringLiteral("%1 -> %2").arg(beforeOutage).arg(duringOutage)));
    QVERIFY(broker.Start());
    QTest::qWait(5000);

    // Quiet, then every record of the journal must have arrived.
    alarms.stop();
    sim_.Do("stop");
    QTest::qWait(1500);
    const std::int64_t last = JournalQuery(journal, "SELECT max(seq) FROM records");
    // The reconnect waits at most 16 s after a 10 s outage (1, 2, 4, 8, 16 s back-off).
    QTRY_VERIFY_WITH_TIMEOUT(
        !Kept(Seqs(sub.Messages())).empty() && Kept(Seqs(sub.Messages())).back() >= last, 40000);
    const auto kept = Kept(Seqs(sub.Messages()));
    QCOMPARE(kept.front(), std::int64_t{1});
    QCOMPARE(static_cast<std::int64_t>(kept.size()), kept.back());  // 1, 2, 3, ... no gap
    const auto all = Seqs(sub.Messages());
    qInfo("%zu events received for %lld records (%zu twice)", all.size(),
          static_cast<long long>(last), all.size() - kept.size());
    // The acknowledged seq is kept in the journal.
    QTRY_VERIFY_WITH_TIMEOUT(
        JournalQuery(journal,
                     "SELECT acked_seq FROM publish_state WHERE consumer = 'mqtt:scale1'") >= last,
        5000);

    // A restart of the console goes on after it: nothing earlier again, nothing skipped.
    console.Kill(3000);
    const std::size_t before = sub.Messages().size();
    ConsoleProcess again;
    StartConsole(again, broker.port(), journal);
    QTRY_VERIFY_WITH_TIMEOUT(sub.Messages().size() > before + 1, 10000);
    std::vector<Message> fresh = sub.Messages();
    fresh.erase(fresh.begin(), fresh.begin() + static_cast<std::ptrdiff_t>(before));
    QCOMPARE(fresh.front().json().value("seq").toInteger(), last + 1);
    QCOMPARE(fresh.front().json().value("kind").toString(), QStringLiteral("unclean_stop"));
    again.Kill(3000);
  }

  // A killed console's socket is closed by the system: the broker tells at once, and in
  // any case within 1.5 keep-alives. A stopped process keeps its socket open: only the
  // keep-alive can tell, as with a machine that lost its power or its cable.
  void aConsoleGoneIsOfflineOnTime_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<double>("atLeastKeepAlives");
    QTest::addColumn<double>("atMostKeepAlives");
    QTest::newRow("killed") << int(SIGKILL) << 0.0 << 1.5;
    // The broker allows 1.5 keep-alives from the last packet, but mosquitto 2.0 looks at its
    // clients' keep-alives only every few seconds: 9.2 s were measured for 7.5 s.
    QTest::newRow("frozen") << int(SIGSTOP) << 1.0 << 2.5;
  }
  void aConsoleGoneIsOfflineOnTime() {
    QFETCH(int, signal);
    QFETCH(double, atLeastKeepAlives);
    QFETCH(double, atMostKeepAlives);
    QTemporaryDir brokerDir;
    Broker broker(brokerDir.path());
    QVERIFY(broker.Start());
    Subscriber sub;
    QVERIFY(sub.Start(broker.port(), QStringLiteral("ormik/scale1/status")));
    ConsoleProcess console;
    StartConsole(console, broker.port(),
                 dir_.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentDataTag())));
    QTRY_VERIFY_WITH_TIMEOUT(!sub.Messages().empty() && sub.Messages().back().payload == "online",
                             10000);
    sim_.Do("start");
    QTest::qWait(2000);
    const double goneAt = NowS();
    const auto pid = static_cast<pid_t>(console.pid());
    ::kill(pid, signal);
    QTRY_VERIFY_WITH_TIMEOUT(sub.Messages().back().payload == "offline",
                             static_cast<int>(1000 * (atMostKeepAlives + 1.5) * kKeepAliveS));
    const Message offline = sub.Messages().back();
    const double after = offline.receivedS - goneAt;
    if (signal == SIGSTOP) {
      ::kill(pid, SIGKILL);
      ::kill(pid, SIGCONT);
    }
    console.process().waitForFinished(3000);
    qInfo("offline %.3f s after %s (keep-alive %d s)", after, QTest::currentDataTag(), kKeepAliveS);
    QVERIFY(!offline.retained);  // live delivery
    QVERIFY2(after >= atLeastKeepAlives * kKeepAliveS, qPrintable(QString::number(after)));
    QVERIFY2(after <= atMostKeepAlives * kKeepAliveS, qPrintable(QString::number(after)));
  }
};

QTEST_MAIN(TstMqttOutage)
#include "tst_mqttoutage.moc"

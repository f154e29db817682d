// The publisher inside the program against a real broker (mosquitto on 127.0.0.1) while
// the simulator doses: topics, retained flags, payloads, the clean stop; and each fault's
// state in the window, with polling going on.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include "ConsoleApplication.h"
#include "JournalChainCheck.h"
#include "MqttRig.h"

using namespace ormik::test;

namespace {

// The publisher's line of panel 0's tooltip.
QString NetworkLine(QLabel* panel) {
  // The first tooltip line with this prefix wins. Without one the result is an empty string, which
  // fails a startsWith check, so a polling caller simply tries again.
  for (const QString& line : panel->toolTip().split('\n')) {
    if (line.startsWith(QStringLiteral("MQTT: "))) return line;
  }
  return {};
}

// Looks the label up by its object name and returns null when the status bar has no such child;
// the fault test checks for that before it uses the pointer.
QLabel* Panel0(QMainWindow& window) {
  const auto labels = window.statusBar()->findChildren<QLabel*>(QStringLiteral("StatusPanel0"));
  return labels.isEmpty() ? nullptr : labels.first();
}

// Keeps the order and gives one entry per message, so an index found here also fits the event list
// it came from. A payload without "kind" yields an empty string, not a shorter list.
QStringList Kinds(const std::vector<Message>& events) {
  QStringList kinds;
  for (const Message& m : events) kinds << m.json().value("kind").toString();
  return kinds;
}

// The state without its time and weight: what else changed between two messages.
QJsonObject WithoutWeight(QJsonObject state) {
  // The object came by value, so the removals leave the caller's message as it was.
  state.remove("weight_kg");
  state.remove("at");
  return state;
}

// Replaces whatever the path held. The permissions are set last, once the content is written, and
// the result is false if the open or the permission change fails.
bool WriteFile(const QString& path, const QByteArray& content, QFile::Permissions permissions) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  file.write(content);
  file.close();
  return file.setPermissions(permissions);
}

constexpr auto kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

}  // namespace

// One temporary folder serves the whole run: initTestCase puts the certificates there once, then
// init and cleanup start and stop the simulator around every test function and every data row.
// Each test brings its own broker in a folder of its own, so no retained message or password file
// passes from one to the next.
class TstMqttPublish : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  // Path of the simulator's terminal for the current test. Options() hands it to the program as
  // its port, so init must have set it first.
  QString link_;
  SimRig sim_;

  ormik::ConsoleOptions Options(const QString& url) {
    ormik::ConsoleOptions options;
    options.port = link_.toStdString();
    options.frameGapMs = 25;
    options.keepJournal = true;
    // Named after the test function: the topics test gets a file of its own and can expect numbers
    // from 1, while the rows of the fault test share one file and so must not rely on record
    // numbers.
    options.journalPath =
        dir_.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentTestFunction())).toStdString();
    options.mqttUrl = url.toStdString();
    options.mqttName = "scale1";
    return options;
  }

  // A CA and a server certificate for localhost and 127.0.0.1 signed by it.
  bool MakeCertificates() {
    // The order matters: the third run signs the request of the second with the key and
    // certificate of the first, and reads san.cnf for the names. The && chain stops at the first
    // failure.
    const QString openssl = FindTool(QStringLiteral("openssl"));
    const QString d = dir_.path();
    // A client checks the host in its URL against these names; the TLS rows connect to "localhost"
    // and need the DNS entry.
    WriteFile(d + "/san.cnf", "subjectAltName=DNS:localhost,IP:127.0.0.1\n", kOwnerOnly);
    // -nodes leaves the keys without a passphrase, so nothing has to prompt for one when they are
    // loaded.
    return Run(openssl, {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                         "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", d + "/ca.key", "-out",
                         d + "/ca.crt", "-days", "2", "-subj", "/CN=ormik test CA"}) &&
           Run(openssl, {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                         "-nodes", "-keyout", d + "/server.key", "-out", d + "/server.csr", "-subj",
                         "/CN=localhost"}) &&
           Run(openssl, {"x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.crt", "-CAkey",
                         d + "/ca.key", "-CAcreateserial", "-out", d + "/server.crt", "-days", "2",
                         "-extfile", d + "/san.cnf"});
  }

 private slots:
  // A skip here skips every test of the class, so a machine without the tools reports no failure.
  // Failing to make the certificates, by contrast, is a failure.
  void initTestCase() {
    QString why;
    if (!HaveTools({"mosquitto", "mosquitto_sub", "mosquitto_passwd", "openssl"}, why)) {
      QSKIP(qPrintable(why));
    }
    QVERIFY(dir_.isValid());
    QVERIFY(MakeCertificates());
  }

  void init() {
    link_ = dir_.filePath(QStringLiteral("tty-%1").arg(QTest::currentTestFunction()));
    if (!sim_.Start(link_, {}, 10)) QSKIP("no pseudo-terminal here");
  }
  void cleanup() { sim_.Stop(); }

  void topicsRetainedFlagsAndPayloadsWhileDosing() {
    QTemporaryDir brokerDir;
    Broker broker(brokerDir.path());
    QVERIFY(broker.Start());
    Subscriber sub;
    // Subscribed before the program exists, so its first status and first event arrive live. The
    // wildcard takes in the status, link, state and event topics alike.
    QVERIFY(sub.Start(broker.port(), QStringLiteral("ormik/scale1/#")));
    const QString url = QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port());
    {
      // The program lives in this inner block so that it ends while the broker and the subscriber
      // still run; otherwise nobody could see its last status.
      ormik::ConsoleApplication program(Options(url));
      program.Show();
      QTRY_VERIFY_WITH_TIMEOUT(!sub.Messages("ormik/scale1/status").empty(), 5000);
      sim_.Do("start");
      QTRY_VERIFY_WITH_TIMEOUT(Kinds(sub.Messages("ormik/scale1/event")).count("batch") >= 2,
                               20000);
      QCOMPARE(NetworkLine(Panel0(program.window())),
               QStringLiteral("MQTT: подключено к 127.0.0.1:%1").arg(broker.port()));

      const auto status = sub.Messages("ormik/scale1/status");
      QCOMPARE(status.front().payload, QByteArray("online"));
      const auto links = sub.Messages("ormik/scale1/link");
      QVERIFY(!links.empty());
      QCOMPARE(links.back().json().value("state").toString(), QStringLiteral("open"));
      QVERIFY(links.back().json().value("text").toString().contains(link_));

      // Events: QoS 1, numbered from 1 in this fresh journal, the dosing's records.
      const auto events = sub.Messages("ormik/scale1/event");
      // Counts up with the messages: a gap, a repeat or a swap in the sequence fails at the first
      // event concerned.
      std::int64_t expected = 1;
      for (const Message& m : events) {
        QCOMPARE(m.qos, 1);
        QCOMPARE(m.json().value("seq").toInteger(), expected++);
      }
      const QStringList kinds = Kinds(events);
      QCOMPARE(kinds.front(), QStringLiteral("program_start"));
      QVERIFY(kinds.contains("dosing_start"));
      // The wait above saw at least two batches and messages are never dropped from the
      // subscriber's buffer, so the index is valid.
      const QJsonObject batch = events[kinds.indexOf("batch")].json();
      // A tolerance around the simulated dose of 4.0: a net weight of 3.5 passes, 3.3 does not.
      QVERIFY(qAbs(batch.value("fields").toObject().value("net_kg").toDouble() - 4.0) < 0.6);
      QVERIFY(batch.value("at").toString().contains('T'));
      // Each event carries its record's hash: the broker's history anchors the file.
      const QJsonObject last = events.back().json();
      // Built from the last event as the broker delivered it, not from the journal, so the check
      // compares two separate copies of the record's hash.
      const ormik::ChainAnchor anchor{last.value("seq").toInteger(),
                                      last.value("hash").toString().toStdString(), std::string()};
      QCOMPARE(anchor.hash.size(), std::size_t(64));
      const ormik::ChainCheck check = ormik::CheckJournalChain(program.journal().path(), anchor);
      QVERIFY2(check.outcome == ormik::ChainCheck::Outcome::Intact, qPrintable(check.text));

      // State: numbers as JSON numbers, dosing seen, the weight at most twice a second.
      const auto states = sub.Messages("ormik/scale1/state");
      // Guards against an empty success: without it, a run that never reported dosing would skip
      // the checks inside the if and still pass.
      bool dosingSeen = false;
      for (std::size_t i = 0; i < states.size(); ++i) {
        const QJsonObject s = states[i].json();
        // json() returns an empty object for a payload that does not parse, so this catches broken
        // JSON too.
        QVERIFY2(!s.isEmpty(), states[i].payload.constData());
        if (s.value("dosing").toBool()) {
          dosingSeen = true;
          QVERIFY(s.value("weight_kg").isDouble());
          QCOMPARE(s.value("dose").toDouble(), 4.0);
          QCOMPARE(s.value("residual").toDouble(), 0.5);
          // A missing key would be Undefined rather than Null, so this also demands that "alarm"
          // is in the payload.
          QVERIFY(s.value("alarm").isNull());
        }
        // Neighbours that differ in anything else are exempt from the spacing. Two weight-only
        // messages received at 10.00 s and 10.45 s pass; at 10.00 s and 10.30 s they fail.
        if (i > 0 && WithoutWeight(s) == WithoutWeight(states[i - 1].json())) {
          // Only the weight changed: half a second apart (less the subscriber's jitter).
          QVERIFY2(states[i].receivedS - states[i - 1].receivedS > 0.4,
                   qPrintable(QString::number(states[i].receivedS - states[i - 1].receivedS)));
        }
      }
      QVERIFY(dosingSeen);

      // A consumer that comes later gets status, link and state retained, no old event.
      Subscriber late;
      QVERIFY(late.Start(broker.port(), QStringLiteral("ormik/scale1/#")));
      QTRY_VERIFY_WITH_TIMEOUT(late.Messages().size() >= 3, 3000);
      for (const char* topic : {"ormik/scale1/status", "ormik/scale1/link", "ormik/scale1/state"}) {
        const auto first = late.Messages(topic);
        QVERIFY2(!first.empty(), topic);
        QVERIFY2(first.front().retained, topic);
      }
      QCOMPARE(late.Messages("ormik/scale1/status").front().payload, QByteArray("online"));
      // The simulator is still dosing, so new events may reach this subscriber; the flag, not an
      // empty list, tells them from stored ones.
      for (const Message& m : late.Messages("ormik/scale1/event")) QVERIFY(!m.retained);
    }
    // The program's end is a clean stop: "offline", retained.
    QTRY_COMPARE_WITH_TIMEOUT(sub.Messages("ormik/scale1/status").back().payload,
                              QByteArray("offline"), 3000);
    // The broker clears the retained flag on live delivery to an existing subscription, so it
    // takes a new subscriber to show that "offline" was stored.
    Subscriber after;
    QVERIFY(after.Start(broker.port(), QStringLiteral("ormik/scale1/status")));
    QTRY_VERIFY_WITH_TIMEOUT(!after.Messages().empty(), 3000);
    QCOMPARE(after.Messages().front().payload, QByteArray("offline"));
    QVERIFY(after.Messages().front().retained);
  }

  void withoutJournalTheRecordsComeFromMemory() {
    QTemporaryDir brokerDir;
    Broker broker(brokerDir.path());
    QVERIFY(broker.Start());
    Subscriber sub;
    QVERIFY(sub.Start(broker.port(), QStringLiteral("ormik/scale1/event")));
    ormik::ConsoleOptions options =
        Options(QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port()));
    // Options() switches the journal on and names a file; both are undone here, and the start
    // record then reports "-" as its journal.
    options.keepJournal = false;
    options.journalPath.clear();
    ormik::ConsoleApplication program(options);
    program.Show();
    sim_.Do("start");
    QTRY_VERIFY_WITH_TIMEOUT(Kinds(sub.Messages()).contains("batch"), 20000);
    const auto events = sub.Messages();
    QCOMPARE(events.front().json().value("kind").toString(), QStringLiteral("program_start"));
    QCOMPARE(events.front().json().value("fields").toObject().value("journal").toString(),
             QStringLiteral("-"));
    std::int64_t expected = 1;
    for (const Message& m : events) QCOMPARE(m.json().value("seq").toInteger(), expected++);
  }

  // The test picks its set-up by the start or end of the "setup" text: both password rows end in
  // "password", both TLS rows start with "tls". A new row's name must not match a branch by
  // accident.
  void faultsAreToldAndPollingGoesOn_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("expected");  // the start of the state's text
    QTest::addColumn<bool>("notice");
    QTest::newRow("broker down") << "down"
                                 << "MQTT: нет связи, повтор через " << true;
    QTest::newRow("wrong password") << "wrong-password"
                                    << "MQTT: неверный пароль" << true;
    QTest::newRow("right password") << "right-password"
                                    << "MQTT: подключено к 127.0.0.1:" << false;
    QTest::newRow("credentials readable by others") << "open-credentials"
                                                    << "MQTT: файл учётных данных " << true;
    QTest::newRow("TLS with the test's CA") << "tls"
                                            << "MQTT: подключено к localhost:" << false;
    QTest::newRow("TLS, certificate not trusted")
        << "tls-untrusted"
        << "MQTT: ошибка TLS: certificate verify failed" << true;
    QTest::newRow("unknown host") << "unknown-host"
                                  << "MQTT: неизвестный узел no-such-host.invalid" << true;
  }
  void faultsAreToldAndPollingGoesOn() {
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    QFETCH(bool, notice);
    QTemporaryDir brokerDir;
    const QString d = brokerDir.path();
    Broker broker(d);
    const int tlsPort = FreePort();
    // The placeholder takes the plain listener's port further down, once that is known. The TLS
    // rows replace the whole URL and fill in their own port.
    QString url = QStringLiteral("mqtt://127.0.0.1:%1");
    QString credentials;
    if (setup.endsWith("password") || setup == "open-credentials") {
      QVERIFY(Run(FindTool("mosquitto_passwd"), {"-b", "-c", d + "/passwd", "weigher", "s3cret"}));
      broker.anonymous = false;
      // Must be set before Start(), which writes these lines into the broker's configuration.
      broker.extra = QStringLiteral("password_file %1/passwd\n").arg(d);
      credentials = d + "/credentials";
      const QByteArray password = setup == "wrong-password" ? "wrong" : "s3cret";
      // The user name goes on the first line, the password on the second. The "open-credentials"
      // row holds the right password, so it differs from "right-password" in the file's
      // permissions alone.
      QVERIFY(WriteFile(credentials, "weigher\n" + password + "\n",
                        setup == "open-credentials"
                            ? kOwnerOnly | QFile::ReadGroup | QFile::ReadOther
                            : kOwnerOnly));
    }
    if (setup.startsWith("tls")) {
      // A second listener beside the plain one, which stays because Start() probes that port to
      // learn that the broker is up.
      broker.extra = QStringLiteral(
                         "listener %1 127.0.0.1\ncafile %2/ca.crt\ncertfile %2/server.crt\n"
                         "keyfile %2/server.key\n")
                         .arg(tlsPort)
                         .arg(dir_.path());
      url = QStringLiteral("mqtts://localhost:%1").arg(tlsPort);
    }
    if (setup == "unknown-host") url = QStringLiteral("mqtt://no-such-host.invalid:%1");
    if (setup != "down") QVERIFY(broker.Start());
    // In the "down" row Start() never ran and the port is still 0; a free port with no broker
    // behind it gives the URL a target that refuses the connection.
    if (broker.port() == 0) broker.setPort(FreePort());
    url = url.arg(broker.port());

    ormik::ConsoleOptions options = Options(url);
    options.mqttCredentials = credentials.toStdString();
    // Both TLS rows use the same broker set-up; "tls-untrusted" lacks just this CA, so its
    // certificate check has to fail.
    if (setup == "tls") options.mqttCa = dir_.filePath("ca.crt").toStdString();
    ormik::ConsoleApplication program(options);
    program.Show();
    QLabel* panel = Panel0(program.window());
    QVERIFY(panel);
    QTRY_VERIFY_WITH_TIMEOUT(NetworkLine(panel).startsWith(expected), 10000);
    // The form is unchanged: panel 0 still says the link's state.
    QVERIFY(panel->text().contains(link_));
    // Checked both ways: a fault must open a notice, and a good connection must not.
    QCOMPARE(program.network()->openNotice() != nullptr, notice);
    if (notice) QVERIFY(program.network()->openNotice()->text().startsWith(expected));
    // Credentials never show.
    QVERIFY(!panel->toolTip().contains("s3cret"));
    if (notice) QVERIFY(!program.network()->openNotice()->text().contains("s3cret"));

    // Polling goes on whatever the network does.
    sim_.RequestsSinceLastCall();
    QTest::qWait(3000);
    const int requests = sim_.RequestsSinceLastCall();
    // Ten a second; a busy shared machine may cost a few, a blocked loop would cost them all.
    QVERIFY2(requests >= 24 && requests <= 33, qPrintable(QString::number(requests)));
  }
};

// The program under test has a window, so this main creates the application object that widgets
// need.
QTEST_MAIN(TstMqttPublish)
#include "tst_mqttpublish.moc"

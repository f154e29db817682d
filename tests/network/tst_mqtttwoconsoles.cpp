// Two consoles on one PC, one scale each, without --mqtt-name, on one broker for 30 s: each
// has its own name (host and port), so its own client id and topic tree; neither drops the
// other, so the retained status says "online" once per scale and never flaps.
#include <QHostInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "ConsoleProcess.h"
#include "MqttRig.h"
#include "MqttTopics.h"
#include "SimRig.h"

using namespace ormik::test;

namespace {

constexpr int kRunMs = 30000;

}  // namespace

class TstMqttTwoConsoles : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QString why;
    if (!HaveTools({"mosquitto", "mosquitto_sub"}, why)) QSKIP(qPrintable(why));
  }

  void twoScalesTwoTreesNoFlap() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Broker broker(dir.path());
    QVERIFY(broker.Start());
    Subscriber sub;
    QVERIFY(sub.Start(broker.port(), QStringLiteral("ormik/#")));

    const QStringList devices{QStringLiteral("ttySCALE1"), QStringLiteral("ttySCALE2")};
    SimRig sims[2];
    ConsoleProcess consoles[2];
    for (int i = 0; i < 2; ++i) {
      const QString link = dir.filePath(devices[i]);
      if (!sims[i].Start(link, {"--do", "start"})) {
        QSKIP("no pseudo-terminal here");
      }
      consoles[i].AppendOutputTo(dir.filePath("console.log"));
      QVERIFY(
          consoles[i].Start({"--port", link, "--journal", dir.filePath(devices[i] + ".sqlite"),
                             "--mqtt", QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port())}));
    }
    QTest::qWait(kRunMs);
    for (ConsoleProcess& console : consoles) QVERIFY(console.Terminate());

    const QString host = QString::fromStdString(
        ormik::DefaultScaleName(QSysInfo::machineHostName().toStdString(), ""));
    QSet<QString> trees;
    for (const Message& m : sub.Messages()) trees.insert(m.topic.section('/', 1, 1));
    const QSet<QString> expected{host + "-ttySCALE1", host + "-ttySCALE2"};
    QCOMPARE(trees, expected);
    for (const QString& name : expected) {
      // online once while both ran (the offline of the clean stop may still be on its way).
      QStringList statuses;
      for (const Message& m : sub.Messages("ormik/" + name + "/status")) {
        statuses << QString::fromUtf8(m.payload);
      }
      QVERIFY2(!statuses.isEmpty() && statuses.first() == "online", qPrintable(name));
      QCOMPARE(statuses.count("online"), 1);
      QVERIFY(statuses.count("offline") <= 1);
      // Its own events, from its own journal: one stream, seqs without repeats.
      QSet<QString> streams;
      QSet<qint64> seqs;
      int events = 0;
      for (const Message& m : sub.Messages("ormik/" + name + "/event")) {
        streams.insert(m.json().value("stream").toString());
        seqs.insert(m.json().value("seq").toInteger());
        ++events;
      }
      QVERIFY2(events > 0, qPrintable(name));
      QCOMPARE(streams.size(), 1);
      QCOMPARE(seqs.size(), events);
    }
    // The broker saw each client connect once.
    QFile log(dir.filePath("broker.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray said = log.readAll();
    for (const QString& name : expected) {
      QCOMPARE(said.count(QStringLiteral("as ormik-%1 ").arg(name).toUtf8()), 1);
    }
  }
};

QTEST_GUILESS_MAIN(TstMqttTwoConsoles)
#include "tst_mqtttwoconsoles.moc"

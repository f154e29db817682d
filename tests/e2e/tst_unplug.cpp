// The adapter is unplugged and plugged in again: a symlink that moves to a new
// pseudo-terminal stands in for its device name.
#include <QTest>

#include "ProcessCpu.h"
#include "RestingLine.h"

using ormik::e2e::RestingLine;
using ormik::testkit::ProcessCpuSeconds;

class TstUnplug : public QObject {
  Q_OBJECT

 private slots:
  void theConsoleReportsTheLossAndResumesByItself() {
    RestingLine line;
    QVERIFY(line.dir.isValid());
    QString error;
    if (!line.Plug(&error)) QSKIP(qPrintable("no pseudo-terminal here: " + error));
    QVERIFY(line.Up());
    QCOMPARE(line.rig.Alarms(), 0);

    const double cpuBefore = ProcessCpuSeconds();
    line.peer.Unplug();
    QTRY_COMPARE_WITH_TIMEOUT(line.rig.BannerText(), std::string("ОШИБКА при ПЕРЕДАЧЕ"), 3000);
    QTest::qWait(2000);
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    qInfo("CPU while the device was gone: %.3f s in 2 s, %d alarms", cpu, line.rig.Alarms());
    // Reopening at every tick must not spin: a spinning link would take the whole 2 s.
    QVERIFY2(cpu < 1.0, qPrintable(QStringLiteral("%1 s of CPU in 2 s").arg(cpu)));
    // Every tick fails its write and raises the alarm again, with its burst of beeps.
    QTRY_VERIFY_WITH_TIMEOUT(line.rig.Alarms() >= 5, 5000);
    QVERIFY2(line.rig.linkStatus.contains(
                 QStringLiteral("Порт %1: устройство пропало").arg(line.device)),
             qPrintable(line.rig.linkStatus.join(" | ")));
    QCOMPARE(line.rig.linkStatus.last(),
             QStringLiteral("Порт %1: нет устройства").arg(line.device));

    const std::size_t before = line.peer.requests.size();
    line.peer.replies['W'] = "004,321";
    QVERIFY(line.peer.Plug());
    QTRY_VERIFY_WITH_TIMEOUT(line.peer.requests.size() > before, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(line.rig.Caption("WeightWPanel"), std::string("    4,321кГ"), 3000);
    QCOMPARE(line.rig.linkStatus.last(), QStringLiteral("Порт ") + line.device);
    const int alarms = line.rig.Alarms();
    // Polling again: five more requests, each answered, and no more alarms.
    const std::size_t polled = line.peer.requests.size();
    QTRY_VERIFY_WITH_TIMEOUT(line.peer.requests.size() >= polled + 5, 5000);
    QVERIFY(line.rig.WaitTicks(1));  // the last reply has been read
    QCOMPARE(line.rig.Alarms(), alarms);
    QVERIFY(!line.rig.BannerShown());
  }
};

QTEST_MAIN(TstUnplug)
#include "tst_unplug.moc"

// The adapter is unplugged and plugged in again: a symlink that moves to a new
// pseudo-terminal stands in for its device name.
#include <QTemporaryDir>
#include <QTest>

#include "LiveConsole.h"
#include "ProcessCpu.h"
#include "ScriptedPeer.h"

using ormik::e2e::LiveConsole;
using ormik::e2e::ScriptedPeer;
using ormik::testkit::ProcessCpuSeconds;

class TstUnplug : public QObject {
  Q_OBJECT

 private slots:
  void theConsoleReportsTheLossAndResumesByItself() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString device = dir.filePath(QStringLiteral("ttyUSB0"));
    ScriptedPeer peer(device);
    QString error;
    if (!peer.Plug(&error)) QSKIP(qPrintable("no pseudo-terminal here: " + error));
    peer.replies = ormik::e2e::ControllerAtRest();
    LiveConsole rig(device);
    rig.Start();
    QTRY_COMPARE_WITH_TIMEOUT(rig.Caption("WeightWPanel"), std::string("   12,345кГ"), 3000);
    QCOMPARE(rig.Alarms(), 0);

    const double cpuBefore = ProcessCpuSeconds();
    peer.Unplug();
    QTRY_COMPARE_WITH_TIMEOUT(rig.BannerText(), std::string("ОШИБКА при ПЕРЕДАЧЕ"), 3000);
    QTest::qWait(2000);
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    qInfo("CPU while the device was gone: %.3f s in 2 s, %d alarms", cpu, rig.Alarms());
    // Reopening at every tick must not spin: a spinning link would take the whole 2 s.
    QVERIFY2(cpu < 1.0, qPrintable(QStringLiteral("%1 s of CPU in 2 s").arg(cpu)));
    // Every tick fails its write and raises the alarm again, with its burst of beeps.
    QTRY_VERIFY_WITH_TIMEOUT(rig.Alarms() >= 5, 5000);
    QVERIFY2(rig.linkStatus.contains(QStringLiteral("Порт %1: устройство пропало").arg(device)),
             qPrintable(rig.linkStatus.join(" | ")));
    QCOMPARE(rig.linkStatus.last(), QStringLiteral("Порт %1: нет устройства").arg(device));

    const std::size_t before = peer.requests.size();
    peer.replies['W'] = "004,321";
    QVERIFY(peer.Plug());
    QTRY_VERIFY_WITH_TIMEOUT(peer.requests.size() > before, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.Caption("WeightWPanel"), std::string("    4,321кГ"), 3000);
    QCOMPARE(rig.linkStatus.last(), QStringLiteral("Порт ") + device);
    const int alarms = rig.Alarms();
    // Polling again: five more requests, each answered, and no more alarms.
    const std::size_t polled = peer.requests.size();
    QTRY_VERIFY_WITH_TIMEOUT(peer.requests.size() >= polled + 5, 5000);
    QVERIFY(rig.WaitTicks(1));  // the last reply has been read
    QCOMPARE(rig.Alarms(), alarms);
    QVERIFY(!rig.BannerShown());
  }
};

QTEST_MAIN(TstUnplug)
#include "tst_unplug.moc"

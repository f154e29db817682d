// The Modbus server's module is opened only by a console that serves: one without --modbus
// never maps Qt SerialBus.
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include "ConsoleProcess.h"
#include "SimRig.h"

using ormik::test::ConsoleProcess;
using ormik::test::SimRig;

class TestModbusModule : public QObject {
  Q_OBJECT

 private slots:
  void loadedOnlyWhenServing_data() {
    QTest::addColumn<bool>("serving");
    QTest::newRow("no --modbus") << false;
    QTest::newRow("--modbus") << true;
  }
  void loadedOnlyWhenServing() {
    QFETCH(bool, serving);
    if (!QFile::exists(QStringLiteral("/proc/self/maps"))) QSKIP("no /proc to read maps from");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SimRig sim;
    if (!sim.Start(dir.filePath(QStringLiteral("ttySCALE")))) QSKIP("no pseudo-terminal here");
    QStringList args{"--port", sim.link(), "--no-journal"};
    QTcpServer probe;
    if (serving) {
      QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
      args << "--modbus" << QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
      probe.close();
    }
    ConsoleProcess console;
    console.Env(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    QVERIFY(console.Start(args));
    // The modules are loaded as the program is put together, before it polls: a console
    // that has polled the controller a few times has loaded every module it ever will.
    QTRY_VERIFY_WITH_TIMEOUT(sim.Requests() >= 3, 15000);
    const QByteArray mapped = console.Mapped();
    QVERIFY(mapped.contains("libqoffscreen"));
    QCOMPARE(mapped.contains("libormik-modbus.so"), serving);
    QCOMPARE(mapped.contains("libQt6SerialBus"), serving);
    QVERIFY(console.Terminate());
  }
};

QTEST_GUILESS_MAIN(TestModbusModule)
#include "tst_modbusmodule.moc"

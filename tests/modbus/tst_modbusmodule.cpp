// The Modbus server's module is opened only by a console that serves: one without --modbus
// never maps Qt SerialBus.
#include <QTcpServer>
#include <QtTest>

#include "ModulesMapped.h"

using ormik::test::MappedOncePolling;
using ormik::test::MappedRun;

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
    QStringList args;
    if (serving) {
      QTcpServer probe;  // a free port
      QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
      args << "--modbus" << QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    }
    const MappedRun run = MappedOncePolling(args);
    if (!run.skipped.isEmpty()) QSKIP(qPrintable(run.skipped));
    QVERIFY2(run.failed.isEmpty(), qPrintable(run.failed));
    QVERIFY(run.mapped.contains("libqoffscreen"));
    QCOMPARE(run.mapped.contains("libormik-modbus.so"), serving);
    QCOMPARE(run.mapped.contains("libQt6SerialBus"), serving);
  }
};

QTEST_GUILESS_MAIN(TestModbusModule)
#include "tst_modbusmodule.moc"

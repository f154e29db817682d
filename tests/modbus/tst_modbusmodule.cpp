// The Modbus server's module is opened only by a console that serves: one without --modbus
// never maps Qt SerialBus.
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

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
    QStringList args{"--port", dir.filePath(QStringLiteral("no-such-device")), "--no-journal"};
    if (serving) {
      QTcpServer probe;
      QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
      args << "--modbus" << QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    }
    QProcess console;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    console.setProcessEnvironment(env);
    console.setStandardOutputFile(QProcess::nullDevice());
    console.setStandardErrorFile(QProcess::nullDevice());
    console.start(QStringLiteral(ORMIK_CONSOLE_PATH), args);
    QVERIFY(console.waitForStarted());
    const QString mapsPath = QStringLiteral("/proc/%1/maps").arg(console.processId());
    const auto readMaps = [&mapsPath] {
      QFile maps(mapsPath);
      return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
    };
    // Running once its window is up: the platform plugin is mapped.
    QTRY_VERIFY_WITH_TIMEOUT(readMaps().contains("libqoffscreen"), 15000);
    QTest::qWait(500);
    const QByteArray mapped = readMaps();
    QCOMPARE(mapped.contains("libormik-modbus.so"), serving);
    QCOMPARE(mapped.contains("libQt6SerialBus"), serving);
    console.terminate();
    QVERIFY(console.waitForFinished(10000));
  }
};

QTEST_GUILESS_MAIN(TestModbusModule)
#include "tst_modbusmodule.moc"

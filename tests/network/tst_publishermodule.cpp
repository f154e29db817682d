// The MQTT publisher's module is opened only by a console that publishes: one that does not
// never maps libmosquitto, TLS or Qt Network.
#include <QFile>
#include <QJsonObject>
#include <QPluginLoader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "PlantPublisher.h"

class TestPublisherModule : public QObject {
  Q_OBJECT

 private slots:
  // The module is a Qt plugin that declares the publisher's interface: a file that is not
  // one, or one built for another version of the interface, is refused by the loader.
  void theModuleOffersThePublisherInterface() {
    QPluginLoader module(QStringLiteral(ORMIK_MQTT_MODULE_PATH));
    QCOMPARE(module.metaData().value(QStringLiteral("IID")).toString(),
             QStringLiteral(ORMIK_PLANT_PUBLISHER_FACTORY_IID));
    QObject* const instance = module.instance();
    QVERIFY2(instance != nullptr, qPrintable(module.errorString()));
    QVERIFY(qobject_cast<ormik::PlantPublisherFactory*>(instance) != nullptr);
  }

  void loadedOnlyWhenPublishing_data() {
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<bool>("publishing");
    QTest::newRow("no --mqtt") << QStringList{} << false;
    // Nothing listens there: the publisher tries, fails and backs off, all the same loaded.
    QTest::newRow("--mqtt") << QStringList{"--mqtt", "mqtt://127.0.0.1:9"} << true;
  }
  void loadedOnlyWhenPublishing() {
    QFETCH(QStringList, extra);
    QFETCH(bool, publishing);
    if (!QFile::exists(QStringLiteral("/proc/self/maps"))) QSKIP("no /proc to read maps from");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess console;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    console.setProcessEnvironment(env);
    console.setStandardOutputFile(QProcess::nullDevice());
    console.setStandardErrorFile(QProcess::nullDevice());
    console.start(
        QStringLiteral(ORMIK_CONSOLE_PATH),
        QStringList{"--port", dir.filePath(QStringLiteral("no-such-device")), "--no-journal"} +
            extra);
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
    QCOMPARE(mapped.contains("libormik-mqtt.so"), publishing);
    QCOMPARE(mapped.contains("libmosquitto"), publishing);
    QCOMPARE(mapped.contains("libQt6Network"), publishing);
    console.terminate();
    QVERIFY(console.waitForFinished(10000));
  }
};

QTEST_GUILESS_MAIN(TestPublisherModule)
#include "tst_publishermodule.moc"

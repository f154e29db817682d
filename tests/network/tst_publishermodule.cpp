// The MQTT publisher's module is opened only by a console that publishes: one that does not
// never maps libmosquitto, TLS or Qt Network.
#include <QFile>
#include <QJsonObject>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QtTest>

#include "ConsoleProcess.h"
#include "PlantPublisher.h"
#include "SimRig.h"

using ormik::test::ConsoleProcess;
using ormik::test::SimRig;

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
    SimRig sim;
    if (!sim.Start(dir.filePath(QStringLiteral("ttySCALE")))) QSKIP("no pseudo-terminal here");
    ConsoleProcess console;
    console.Env(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    QVERIFY(console.Start(QStringList{"--port", sim.link(), "--no-journal"} + extra));
    // The modules are loaded as the program is put together, before it polls: a console
    // that has polled the controller a few times has loaded every module it ever will.
    QTRY_VERIFY_WITH_TIMEOUT(sim.Requests() >= 3, 15000);
    const QByteArray mapped = console.Mapped();
    QVERIFY(mapped.contains("libqoffscreen"));
    QCOMPARE(mapped.contains("libormik-mqtt.so"), publishing);
    QCOMPARE(mapped.contains("libmosquitto"), publishing);
    QCOMPARE(mapped.contains("libQt6Network"), publishing);
    QVERIFY(console.Terminate());
  }
};

QTEST_GUILESS_MAIN(TestPublisherModule)
#include "tst_publishermodule.moc"

// The MQTT publisher's module is opened only by a console that publishes: one that does not
// never maps libmosquitto, TLS or Qt Network.
#include <QJsonObject>
#include <QPluginLoader>
#include <QtTest>

#include "ModulesMapped.h"
#include "PlantPublisher.h"

using ormik::test::MappedOncePolling;
using ormik::test::MappedRun;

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
    const MappedRun run = MappedOncePolling(extra);
    if (!run.skipped.isEmpty()) QSKIP(qPrintable(run.skipped));
    QVERIFY2(run.failed.isEmpty(), qPrintable(run.failed));
    QVERIFY(run.mapped.contains("libqoffscreen"));
    QCOMPARE(run.mapped.contains("libormik-mqtt.so"), publishing);
    QCOMPARE(run.mapped.contains("libmosquitto"), publishing);
    QCOMPARE(run.mapped.contains("libQt6Network"), publishing);
  }
};

QTEST_GUILESS_MAIN(TestPublisherModule)
#include "tst_publishermodule.moc"

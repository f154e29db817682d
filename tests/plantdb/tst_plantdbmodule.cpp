// Replication's module is opened only by a console given --plant-db: one without it never
// maps libpq.
#include <QJsonObject>
#include <QPluginLoader>
#include <QtTest>

#include "ModulesMapped.h"
#include "PlantReplicator.h"

using ormik::test::MappedOncePolling;
using ormik::test::MappedRun;

class TestPlantDbModule : public QObject {
  Q_OBJECT

 private slots:
  // A Qt plugin that declares the replicator's interface: a file that is not one, or one
  // built for another version of the interface, is refused by the loader.
  void theModuleOffersTheReplicatorInterface() {
    QPluginLoader module(QStringLiteral(ORMIK_PLANTDB_MODULE_PATH));
    QCOMPARE(module.metaData().value(QStringLiteral("IID")).toString(),
             QStringLiteral(ORMIK_PLANT_REPLICATOR_FACTORY_IID));
    QObject* const instance = module.instance();
    QVERIFY2(instance != nullptr, qPrintable(module.errorString()));
    QVERIFY(qobject_cast<ormik::PlantReplicatorFactory*>(instance) != nullptr);
  }

  void loadedOnlyWhenReplicating_data() {
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<bool>("replicating");
    QTest::newRow("no --plant-db") << QStringList{} << false;
    // Nothing listens there: replication tries, fails and waits, all the same loaded.
    QTest::newRow("--plant-db") << QStringList{"--plant-db", "postgresql://ormik@127.0.0.1:9/plant"}
                                << true;
  }
  void loadedOnlyWhenReplicating() {
    QFETCH(QStringList, extra);
    QFETCH(bool, replicating);
    const MappedRun run = MappedOncePolling(extra, true);
    if (!run.skipped.isEmpty()) QSKIP(qPrintable(run.skipped));
    QVERIFY2(run.failed.isEmpty(), qPrintable(run.failed));
    QVERIFY(run.mapped.contains("libqoffscreen"));
    QCOMPARE(run.mapped.contains("libormik-plantdb.so"), replicating);
    QCOMPARE(run.mapped.contains("libpq.so"), replicating);
  }
};

QTEST_GUILESS_MAIN(TestPlantDbModule)
#include "tst_plantdbmodule.moc"

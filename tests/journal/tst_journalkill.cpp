// The console killed at random moments while the simulator doses and raises alarms: the
// journal survives every kill whole, and holds every batch finished more than a second
// before the kill exactly once, and every record verifies in the hash chain.
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "ConsoleProcess.h"
#include "JournalChainCheck.h"
#include "JournalReader.h"
#include "JournalStore.h"
#include "SimRig.h"
#include "StoredJournal.h"

using ormik::test::ConsoleProcess;
using ormik::test::ReadJournal;
using ormik::test::SimRig;

namespace {

constexpr int kKills = 20;
// The console has read its first sum well within this after its launch; batches before
// that are its starting point, not batches it saw.
constexpr qint64 kSettleAfterLaunchMs = 2000;
constexpr qint64 kOnDiskWithinMs = 1000;

struct FinishedBatch {
  int number = 0;
  double sumKg = 0.0;
  qint64 seenAtMs = 0;  // the first status that showed it: it finished at or before
};

QString QuickCheck(const QString& path) {
  QString result;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("qc"));
    db.setDatabaseName(path);
    if (db.open()) {
      QSqlQuery query(db);
      if (query.exec(QStringLiteral("PRAGMA quick_check")) && query.next()) {
        result = query.value(0).toString();
      }
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("qc"));
  return result;
}

}  // namespace

class TstJournalKill : public QObject {
  Q_OBJECT

 private slots:
  void everyKillLeavesAWholeJournal() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SimRig sim;
    if (!sim.Start(dir.filePath(QStringLiteral("ttySIM")), {"--do", "start"})) {
      QSKIP("the simulator could not make a pseudo-terminal");
    }
    const QString journal = dir.filePath(QStringLiteral("journal.sqlite"));
    const quint32 seed = qEnvironmentVariableIsSet("ORMIK_KILL_SEED")
                             ? qEnvironmentVariableIntValue("ORMIK_KILL_SEED")
                             : 20261215u;
    QRandomGenerator random(seed);
    qInfo("seed %u", seed);

    QElapsedTimer clock;
    clock.start();
    std::vector<FinishedBatch> batches;
    int lastCount = -1;
    auto sample = [&] {
      const auto status = sim.AskStatus();
      if (!status) return;
      if (lastCount >= 0) {
        for (int n = lastCount + 1; n <= status->batches; ++n) {
          batches.push_back({n, status->sumKg, clock.elapsed()});
        }
      }
      lastCount = status->batches;
    };
    qint64 nextAlarm = 0;

    for (int kill = 1; kill <= kKills; ++kill) {
      ConsoleProcess console;
      QVERIFY(console.Start({"--port", sim.link(), "--journal", journal}));
      const qint64 launchedAt = clock.elapsed();
      const qint64 killAt = launchedAt + random.bounded(2500, 6000);
      while (clock.elapsed() < killAt) {
        sample();
        if (clock.elapsed() >= nextAlarm) {
          // Single alarm replies and short standing alarms, each one an episode.
          if (random.bounded(2) == 0) {
            sim.Do(QStringLiteral("alarm-once %1").arg(random.bounded(1, 8)));
          } else {
            sim.Do(QStringLiteral("alarm %1").arg(random.bounded(1, 8)));
            QTest::qWait(random.bounded(100, 400));
            sim.Do(QStringLiteral("alarm 0"));
          }
          nextAlarm = clock.elapsed() + random.bounded(1500, 4000);
        }
        QTest::qWait(50);
      }
      const qint64 killedAt = clock.elapsed();
      QVERIFY(console.Kill());
      QCOMPARE(console.exitStatus(), QProcess::CrashExit);

      // The journal opens, is whole, and numbers its records without a gap.
      QCOMPARE(QuickCheck(journal), QStringLiteral("ok"));
      {
        ormik::JournalStore store(journal, QStringLiteral("after kill"));
        const ormik::JournalOpened opened = store.Open();
        QVERIFY2(opened.ok, qPrintable(opened.fault.detail));
        QVERIFY(opened.setAsidePath.isEmpty());
        QVERIFY(opened.uncleanEnd.has_value());  // killed: no clean stop
      }
      const auto records = ReadJournal(journal);
      QVERIFY(ormik::test::SeqWithoutGaps(records));
      // Every record written before the kill, each batch commit included, is in the chain.
      const ormik::ChainCheck chain = ormik::CheckJournalChain(journal, std::nullopt);
      QVERIFY2(chain.outcome == ormik::ChainCheck::Outcome::Intact,
               qPrintable(QStringLiteral("kill %1: %2").arg(kill).arg(chain.text)));
      QCOMPARE(chain.verdict.records, static_cast<std::int64_t>(records.size()));
      QCOMPARE(chain.verdict.unchained, std::int64_t{0});
      const QString problem = ormik::test::BatchChainProblem(records);
      QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("kill %1: %2").arg(kill).arg(problem)));

      // Every batch finished while this console watched, and more than a second before
      // the kill, is there exactly once.
      int expected = 0;
      for (const FinishedBatch& batch : batches) {
        if (batch.seenAtMs <= launchedAt + kSettleAfterLaunchMs ||
            batch.seenAtMs >= killedAt - kOnDiskWithinMs) {
          continue;
        }
        ++expected;
        int found = 0;
        for (const auto& r : records) {
          if (r.kind == QLatin1String("batch") &&
              std::abs(r.fields.value(QLatin1String("sum_after_kg")).toDouble() - batch.sumKg) <
                  0.005) {
            ++found;
          }
        }
        QVERIFY2(found == 1, qPrintable(QStringLiteral("kill %1: batch %2 (sum %3 kg, %4 ms "
                                                       "before the kill) is there %5 times")
                                            .arg(kill)
                                            .arg(batch.number)
                                            .arg(batch.sumKg)
                                            .arg(killedAt - batch.seenAtMs)
                                            .arg(found)));
      }
      qInfo("kill %d after %lld ms: %zu records, %d batches checked", kill,
            static_cast<long long>(killedAt - launchedAt), records.size(), expected);
    }
    const auto records = ReadJournal(journal);
    QVERIFY(ormik::test::CountKind(records, "batch") >= kKills);
    QCOMPARE(ormik::test::CountKind(records, "unclean_stop"), kKills - 1);
    QVERIFY(ormik::test::CountKind(records, "alarm_begin") > 0);
  }
};

QTEST_GUILESS_MAIN(TstJournalKill)
#include "tst_journalkill.moc"

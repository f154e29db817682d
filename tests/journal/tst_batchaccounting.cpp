// The program on the simulator, in real time: what its journal's batch records say when the
// controller stops at its limit and when its sum is zeroed where no console saw it. Every
// kilogram the controller dosed is in one batch record: the last sum minus the first, plus
// what the zeroings took away.
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include "ConsoleApplication.h"
#include "SimRig.h"
#include "StoredJournal.h"

using ormik::test::ReadJournal;
using ormik::test::SimRig;
using ormik::test::StoredRecord;

namespace {

// The simulator's batches are 4 kg each (SimRig), exact in its sum.
constexpr double kBatchKg = 4.0;

double Field(const StoredRecord& r, const char* key) {
  return r.fields.value(QLatin1String(key)).toDouble();
}

// The kilograms of the batch records, and what the journal's rule says they must be
// (docs/journal.md, "What a batch record says").
struct Accounts {
  double recordedKg = 0.0;
  double firstSum = 0.0;
  double lastSum = 0.0;
  double takenByZeroings = 0.0;
  int falls = 0;

  double RuleKg() const { return lastSum - firstSum + takenByZeroings; }
};

Accounts Account(const std::vector<StoredRecord>& records) {
  Accounts a;
  bool first = true;
  for (const StoredRecord& r : records) {
    if (r.kind == QLatin1String("batch")) {
      a.recordedKg += Field(r, "net_kg");
      a.lastSum = Field(r, "sum_after_kg");
    } else if (r.kind == QLatin1String("sum_baseline")) {
      if (r.fields.value(QLatin1String("reason")).toString() == QLatin1String("fall")) {
        a.takenByZeroings += Field(r, "sum_before_kg");
        ++a.falls;
      } else if (first) {
        a.firstSum = Field(r, "sum_kg");
      }
      first = false;
      a.lastSum = Field(r, "sum_kg");
    }
  }
  return a;
}

}  // namespace

class TstBatchAccounting : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  SimRig sim_;
  QString journal_;

  ormik::ConsoleOptions Options() {
    ormik::ConsoleOptions options;
    options.port = sim_.link().toStdString();
    options.frameGapMs = 25;
    options.keepJournal = true;
    options.journalPath = journal_.toStdString();
    return options;
  }

  // Lets the simulator dose up to `limitKg` and stop there.
  void DoseUpTo(int limitKg) {
    sim_.Do(QStringLiteral("limit %1").arg(limitKg));
    sim_.Do(QStringLiteral("start"));
    QTRY_VERIFY_WITH_TIMEOUT(sim_.AskStatus().value_or(SimRig::Status{}).sumKg >= limitKg,
                             limitKg / kBatchKg * 4000);
  }

  // Gives the console time to read the sum after the simulator stopped.
  static void LetTheConsoleRead() { QTest::qWait(1500); }

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    journal_ = dir_.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentTestFunction()));
    if (!sim_.Start(dir_.filePath(QStringLiteral("ttySIM")), {}, 10)) {
      QSKIP("the simulator could not make a pseudo-terminal");
    }
  }
  void cleanup() { sim_.Stop(); }

  // The last batch ends as the controller stops at its limit: the period's summary follows
  // it and counts it, round after round, wherever in the read cycle the stop falls.
  void dosingStopAtTheLimit() {
    constexpr int kRounds = 4;
    {
      ormik::ConsoleApplication program(Options());
      program.Show();  // polling begins with the window
      QTest::qWait(1000);
      for (int round = 1; round <= kRounds; ++round) {
        DoseUpTo(round * 2 * static_cast<int>(kBatchKg));
        LetTheConsoleRead();
      }
    }
    const auto records = ReadJournal(journal_);
    int stops = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (records[i].kind != QLatin1String("dosing_stop")) continue;
      ++stops;
      QCOMPARE(records[i].fields.value(QLatin1String("batches")).toInteger(), 2);
      QCOMPARE(Field(records[i], "dosed_kg"), 2 * kBatchKg);
      QVERIFY(i > 0);
      QCOMPARE(records[i - 1].kind, QStringLiteral("batch"));
      QCOMPARE(Field(records[i - 1], "sum_after_kg"), stops * 2 * kBatchKg);
      // The simulator's sum reply has two places after the comma: the records keep them.
      QCOMPARE(records[i - 1].fields.value(QLatin1String("decimals")).toInteger(-1), 2);
      QCOMPARE(records[i].fields.value(QLatin1String("decimals")).toInteger(-1), 2);
    }
    QCOMPARE(stops, kRounds);
  }

  // The sum zeroed and dosed again while the console was closed, then while the link was
  // down: each time the sum it reads is what was dosed since the zeroing, one batch.
  void zeroingsNobodySaw() {
    {
      ormik::ConsoleApplication program(Options());
      program.Show();  // polling begins with the window
      QTest::qWait(1000);
      DoseUpTo(24);
      LetTheConsoleRead();
    }
    sim_.Do(QStringLiteral("zero-total"));
    DoseUpTo(16);  // four batches, no console
    {
      ormik::ConsoleApplication program(Options());
      program.Show();  // polling begins with the window
      LetTheConsoleRead();
      sim_.Do(QStringLiteral("silence on"));
      QTest::qWait(1000);
      sim_.Do(QStringLiteral("zero-total"));
      DoseUpTo(12);  // three batches, the link silent
      sim_.Do(QStringLiteral("silence off"));
      QTest::qWait(3000);  // the console tries again after its time-out
    }
    const auto records = ReadJournal(journal_);
    const Accounts accounts = Account(records);
    QCOMPARE(accounts.falls, 2);
    QCOMPARE(accounts.lastSum, 12.0);
    QCOMPARE(accounts.recordedKg, 24.0 + 16.0 + 12.0);
    QCOMPARE(accounts.recordedKg, accounts.RuleKg());
    QStringList afterFalls;
    for (std::size_t i = 1; i < records.size(); ++i) {
      if (records[i - 1].kind == QLatin1String("sum_baseline") &&
          records[i - 1].fields.value(QLatin1String("reason")).toString() == "fall") {
        const StoredRecord& r = records[i];
        afterFalls << QStringLiteral("%1 %2 %3 %4")
                          .arg(r.kind)
                          .arg(Field(r, "net_kg"))
                          .arg(r.fields.value(QLatin1String("unobserved")).toBool() ? "unobserved"
                                                                                    : "-")
                          .arg(r.fields.value(QLatin1String("after_gap")).toBool() ? "after_gap"
                                                                                   : "-");
      }
    }
    QCOMPARE(afterFalls, (QStringList{"batch 16 unobserved -", "batch 12 - after_gap"}));
  }
};

QTEST_MAIN(TstBatchAccounting)
#include "tst_batchaccounting.moc"

// The batches the Modbus registers count, read from the journal's file as committed.
#include <QTemporaryDir>
#include <QTest>

#include "JournalBatchCount.h"
#include "JournalKinds.h"
#include "JournalStore.h"

using namespace ormik;

namespace {

JournalRecord Record(const char* kind, std::int64_t utcMs, std::vector<JournalField> fields = {}) {
  JournalRecord record;
  record.at = {utcMs, 3 * 3600};
  record.kind = kind;
  record.fields = std::move(fields);
  return record;
}

}  // namespace

class TestJournalBatchCount : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    // Qt runs init before each test function and each data row, while dir_ lasts as long as the
    // test object. The counter gives every run a new file; with a shared one, records of earlier
    // rows would add to the counts.
    path_ = dir_.filePath(QStringLiteral("journal-%1.sqlite").arg(++file_));
  }

  void noFileIsNothingRead() { QVERIFY(!CountJournalBatches(path_, 0).has_value()); }

  void countsTheBatchesAfterASeq_data() {
    QTest::addColumn<qint64>("afterSeq");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("lastNetKg");  // negative: none
    // The six records below get seq 1 to 6, with batches at 2, 3 and 5. After seq 3 just the batch
    // at 5 is left, so the count is 1 and the last net weight 30.5.
    QTest::newRow("from the start") << qint64(0) << 3 << 30.5;
    QTest::newRow("after the second batch") << qint64(3) << 1 << 30.5;
    QTest::newRow("after the last batch") << qint64(5) << 0 << -1.0;
    QTest::newRow("past the file's end") << qint64(40) << 0 << -1.0;
  }
  void countsTheBatchesAfterASeq() {
    QFETCH(qint64, afterSeq);
    QFETCH(int, count);
    QFETCH(double, lastNetKg);
    {
      // The inner scope destroys the store before the file is counted, so the numbers come from
      // what was committed.
      JournalStore store(path_, QStringLiteral("batch-count-writer"));
      QVERIFY(store.Open().ok);
      std::vector<JournalRecord> records{
          Record(kind::kProgramStart, 1000),
          Record(kind::kBatch, 1100, {{"net_kg", 10.0}}),
          Record(kind::kBatch, 1200, {{"net_kg", 20.0}}),
          Record(kind::kDosingStop, 1300),
          Record(kind::kBatch, 1400, {{"net_kg", 30.5}}),
          Record(kind::kAlarmBegin, 1500, {{"code", std::int64_t{3}}}),
      };
      JournalFault fault;
      QVERIFY(store.Append(records, fault));
    }
    const auto found = CountJournalBatches(path_, afterSeq);
    QVERIFY(found.has_value());
    QCOMPARE(int(found->batches.count), count);
    QCOMPARE(found->batches.lastNetKg.has_value(), lastNetKg >= 0);
    if (lastNetKg >= 0) QCOMPARE(*found->batches.lastNetKg, lastNetKg);
    // lastSeq is the file's last record of whatever kind, here the alarm at 6, even when the
    // question started from 40.
    QCOMPARE(found->lastSeq, qint64(6));
  }

  void anEmptyJournalKeepsTheSeqAskedFrom() {
    {
      JournalStore store(path_, QStringLiteral("batch-count-writer"));
      QVERIFY(store.Open().ok);
    }
    const auto found = CountJournalBatches(path_, 7);
    QVERIFY(found.has_value());
    QCOMPARE(int(found->batches.count), 0);
    // With no record to take a seq from, the answer hands back the 7 it was given, so a follower
    // keeps its place.
    QCOMPARE(found->lastSeq, qint64(7));
  }

 private:
  QTemporaryDir dir_;
  QString path_;
  int file_ = 0;
};

QTEST_GUILESS_MAIN(TestJournalBatchCount)
#include "tst_journalbatchcount.moc"

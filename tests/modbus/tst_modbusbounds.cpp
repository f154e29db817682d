// The bounds the Modbus server keeps on its clients, on a fake clock: how many are served,
// when a client is no longer read, which are closed, when and why; and the following of the
// journal's batch records as the journal commits them.
#include <QtTest>

#include "JournalBatchFollower.h"
#include "ModbusClientBounds.h"

using namespace ormik;

Q_DECLARE_METATYPE(ModbusCloseReason)

namespace {

// One thing a client does at a time (ms from its connection):
//   "read C U @T"     C bytes of whole requests read, U bytes of the next one waiting;
//   "pending B @T"    B bytes of answers wait to be sent to it.
struct Step {
  std::int64_t atMs = 0;
  bool read = false;
  std::size_t a = 0;
  std::size_t b = 0;
};

Step ParseStep(const QString& text) {
  const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
  Step step;
  step.read = words.at(0) == QLatin1String("read");
  step.a = words.at(1).toULongLong();
  step.b = step.read ? words.at(2).toULongLong() : 0;
  step.atMs = words.last().mid(1).toLongLong();
  return step;
}

}  // namespace

class TstModbusBounds : public QObject {
  Q_OBJECT

 private slots:
  // A client connected at 0 does what the steps say; the clock then runs on in 100 ms steps
  // (the Qt side looks once a second). When is it first closed, and why.
  void closing_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<qint64>("closedAtMs");  // -1: still served at 300 s
    QTest::addColumn<ModbusCloseReason>("reason");
    const auto silent = ModbusCloseReason::Silent;
    const auto half = ModbusCloseReason::HalfFrame;
    const auto stalled = ModbusCloseReason::Stalled;
    QTest::newRow("silent from the start") << QStringList{} << qint64(60000) << silent;
    QTest::newRow("silent after its last request")
        << QStringList{"read 12 0 @5000"} << qint64(65000) << silent;
    QTest::newRow("a request every 50 s is served")
        << QStringList{"read 12 0 @50000", "read 12 0 @100000", "read 12 0 @150000",
                       "read 12 0 @200000", "read 12 0 @250000"}
        << qint64(-1) << silent;
    QTest::newRow("half a request") << QStringList{"read 0 5 @1000"} << qint64(11000) << half;
    QTest::newRow("more of the same half request restarts nothing")
        << QStringList{"read 0 5 @1000", "read 0 9 @8000"} << qint64(11000) << half;
    QTest::newRow("finished in time, then silent")
        << QStringList{"read 0 5 @1000", "read 12 0 @10900"} << qint64(70900) << silent;
    QTest::newRow("a new request begun after a whole one")
        << QStringList{"read 0 5 @1000", "read 12 3 @9000"} << qint64(19000) << half;
    QTest::newRow("answers not taken") << QStringList{"pending 61 @0"} << qint64(10000) << stalled;
    QTest::newRow("answers over the cap, not taken")
        << QStringList{"read 60000 0 @0", "pending 70000 @0"} << qint64(10000) << stalled;
    QTest::newRow("answers taken slowly: progress every 9 s, not read meanwhile")
        << QStringList{"read 60000 0 @0", "pending 70000 @0", "pending 69000 @9000",
                       "pending 68000 @18000", "pending 67000 @27000"}
        << qint64(37000) << stalled;
    // Not read meanwhile, so neither its silence nor its half request is its own; once
    // drained, the clocks start again.
    QTest::newRow("not read: no silence, no half request counted")
        << QStringList{"read 100 7 @0",        "pending 70000 @0",     "pending 60000 @9000",
                       "pending 50000 @18000", "pending 40000 @27000", "pending 35000 @36000",
                       "pending 33000 @45000", "pending 32000 @54000", "pending 0 @63000"}
        << qint64(64000) << half;
    QTest::newRow("all answers taken at once, then silent")
        << QStringList{"read 12 0 @0", "pending 61 @0", "pending 0 @1"} << qint64(60000) << silent;
  }
  void closing() {
    QFETCH(QStringList, steps);
    QFETCH(qint64, closedAtMs);
    QFETCH(ModbusCloseReason, reason);
    ModbusClientBounds bounds;
    QVERIFY(bounds.Accept(7, 0));
    std::vector<Step> script;
    for (const QString& text : steps) script.push_back(ParseStep(text));
    std::size_t next = 0;
    for (std::int64_t now = 0; now <= 300000; now += 100) {
      while (next < script.size() && script[next].atMs <= now) {
        const Step& step = script[next++];
        if (step.read) {
          bounds.Read(7, step.atMs, step.a, step.b);
        } else {
          bounds.Pending(7, step.atMs, step.a);
        }
      }
      const std::vector<ModbusClientBounds::Closing> closing = bounds.Expired(now);
      if (closing.empty()) continue;
      QCOMPARE(closing.size(), std::size_t(1));
      QCOMPARE(closing[0].client, ModbusClientBounds::ClientId(7));
      QCOMPARE(now, closedAtMs);
      QCOMPARE(closing[0].reason, reason);
      QCOMPARE(bounds.counts().clients, std::size_t(0));
      QVERIFY(bounds.Expired(now + 100000).empty());  // closed once
      return;
    }
    QCOMPARE(qint64(-1), closedAtMs);
    QCOMPARE(bounds.counts().clients, std::size_t(1));
  }

  // Above the cap the client is not read; it is read again once what waits falls to half.
  void readingPausesOverTheCap() {
    ModbusClientLimits limits;
    limits.maxPendingBytes = 1000;
    ModbusClientBounds bounds(limits);
    QVERIFY(bounds.Accept(1, 0));
    QVERIFY(bounds.MayRead(1));
    bounds.Pending(1, 0, 1000);
    QVERIFY(bounds.MayRead(1));
    bounds.Pending(1, 0, 1001);
    QVERIFY(!bounds.MayRead(1));
    bounds.Pending(1, 100, 600);
    QVERIFY(!bounds.MayRead(1));
    bounds.Pending(1, 200, 500);
    QVERIFY(bounds.MayRead(1));
    QVERIFY(!bounds.MayRead(2));  // never accepted
  }

  // 40 connections: 32 served, the rest refused and counted; a place freed is taken again.
  void clientsBeyondTheLimitAreRefused() {
    ModbusClientBounds bounds;
    int served = 0;
    for (ModbusClientBounds::ClientId id = 1; id <= 40; ++id) {
      const bool accepted = bounds.Accept(id, 0);
      QCOMPARE(accepted, id <= 32);
      served += accepted ? 1 : 0;
    }
    QCOMPARE(served, 32);
    QCOMPARE(bounds.counts().clients, std::size_t(32));
    QCOMPARE(bounds.counts().refused, std::uint64_t(8));
    QVERIFY(!bounds.MayRead(33));
    bounds.Gone(5);
    QVERIFY(bounds.Accept(41, 0));
    QVERIFY(!bounds.Accept(42, 0));
    QCOMPARE(bounds.counts().refused, std::uint64_t(9));
    // The refused never reach the time bounds: only the 32 served are closed, silent.
    const auto closing = bounds.Expired(60000);
    QCOMPARE(closing.size(), std::size_t(32));
    QCOMPARE(bounds.counts().silent, std::uint64_t(32));
    QVERIFY(bounds.Accept(43, 60000));
  }

  void limitsOfTheSetting() {
    ModbusClientLimits limits;
    limits.maxClients = 1;
    ModbusClientBounds bounds(limits);
    QVERIFY(bounds.Accept(1, 0));
    QVERIFY(!bounds.Accept(2, 0));
    QCOMPARE(bounds.counts().refused, std::uint64_t(1));
  }

  // The journal's batch records, followed as they are committed: a file of 15 batches read
  // whole, then only what was added; a commit during a read asks for one more read.
  void followsTheJournalsCommits() {
    JournalBatchFollower follower;
    const auto first = follower.Committed();
    QVERIFY(first);
    QCOMPARE(first->afterSeq, std::int64_t(0));
    QVERIFY(!follower.Committed());  // a read runs: one more after it, not two at once
    QVERIFY(!follower.Committed());
    JournalBatchFollower::Found found;
    found.batches = {15, 40.0, BatchVerdict::Over};
    found.lastSeq = 120;
    const auto second = follower.Answered(*first, found);
    QCOMPARE(follower.batches().count, 15u);
    QCOMPARE(*follower.batches().lastNetKg, 40.0);
    QCOMPARE(follower.batches().lastVerdict, std::optional<BatchVerdict>(BatchVerdict::Over));
    QVERIFY(second);
    QCOMPARE(second->afterSeq, std::int64_t(120));
    // Nothing new: the count stands, and no read runs until the next commit.
    found.batches = {};
    found.lastSeq = 120;
    QVERIFY(!follower.Answered(*second, found));
    QCOMPARE(follower.batches().count, 15u);
    QCOMPARE(*follower.batches().lastNetKg, 40.0);
    QCOMPARE(follower.batches().lastVerdict, std::optional<BatchVerdict>(BatchVerdict::Over));
    const auto third = follower.Committed();
    QVERIFY(third);
    found.batches = {2, 55.5, std::nullopt};
    found.lastSeq = 131;
    QVERIFY(!follower.Answered(*third, found));
    QCOMPARE(follower.batches().count, 17u);
    QCOMPARE(*follower.batches().lastNetKg, 55.5);
    // The newest batch had no verdict (outside an order, or flagged): none now.
    QCOMPARE(follower.batches().lastVerdict, std::optional<BatchVerdict>());
    // A read that failed is tried again at the next commit, from where it was.
    const auto fourth = follower.Committed();
    QVERIFY(!follower.Answered(*fourth, std::nullopt));
    QCOMPARE(follower.batches().count, 17u);
    const auto fifth = follower.Committed();
    QVERIFY(fifth);
    QCOMPARE(fifth->afterSeq, std::int64_t(131));
  }

  // A port switch: the new file is counted from its first record; what the read of the old
  // file says when it ends is dropped.
  void aMoveStartsOverAndDropsTheOldFilesAnswer() {
    JournalBatchFollower follower;
    const auto old = follower.Committed();
    QVERIFY(old);
    const JournalBatchFollower::Read moved = follower.Moved();
    QCOMPARE(moved.afterSeq, std::int64_t(0));
    QVERIFY(moved.file != old->file);
    JournalBatchFollower::Found oldFound;
    oldFound.batches = {20, 10.0, std::nullopt};
    oldFound.lastSeq = 500;
    QVERIFY(!follower.Answered(*old, oldFound));
    QCOMPARE(follower.batches().count, 0u);
    QVERIFY(!follower.Committed());  // the new file's read still runs
    JournalBatchFollower::Found found;
    found.batches = {3, 25.0, std::nullopt};
    found.lastSeq = 40;
    const auto again = follower.Answered(moved, found);
    QCOMPARE(follower.batches().count, 3u);
    QVERIFY(again);
    QCOMPARE(again->afterSeq, std::int64_t(40));
    QCOMPARE(again->file, moved.file);
  }
};

QTEST_GUILESS_MAIN(TstModbusBounds)
#include "tst_modbusbounds.moc"

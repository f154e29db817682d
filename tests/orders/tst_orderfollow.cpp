// The running order followed from the journal's records by those who only read it: read in
// parts as commits come, it is what reading them all at once gives; the follower runs one
// read at a time, asks again after commits that came meanwhile, and drops answers about a
// file left behind.
#include <QtTest>

#include "OrderFollow.h"
#include "OrderJournalKit.h"

using namespace ormik;
using namespace ormik::test;

namespace {

std::optional<OrderProgress> FollowAll(const std::vector<JournalRecord>& records) {
  std::optional<OrderProgress> running;
  for (const JournalRecord& record : records) FollowOrder(running, record);
  return running;
}

// Two orders, the first ended after an over, the second running with a flagged batch.
OrderJournalKit TwoOrders() {
  OrderJournalKit kit;
  kit.Batch(12.5);
  kit.Start(TestOrder("З-1", 2));
  kit.Batch(12.02);
  kit.Other();
  kit.Batch(12.10);
  kit.End();
  kit.Start(TestOrder("З-2", std::nullopt, 100.0));
  kit.Batch(11.99);
  kit.Batch(30.0, true);
  kit.Batch(11.90);
  return kit;
}

}  // namespace

class TestOrderFollow : public QObject {
  Q_OBJECT

 private slots:
  void followsTheRunningOrder() {
    const OrderJournalKit kit = TwoOrders();
    const std::optional<OrderProgress> running = FollowAll(kit.records);
    QVERIFY(running);
    QCOMPARE(running->order().id, std::string("З-2"));
    QCOMPARE(running->batchesDone(), std::int64_t{3});
    QCOMPARE(Micrograms(running->kgDone()), Micrograms(11.99 + 30.0 + 11.90));
    QCOMPARE(running->inTolerance(), std::int64_t{1});
    QCOMPARE(running->outOfTolerance(), std::int64_t{1});
    QCOMPARE(PlannedKg(running->order()), 100.0);
    QCOMPARE(PlannedKg(TestOrder("З-3", 4)), 48.0);
    QCOMPARE(BatchVerdictOf(kit.records.back()), std::optional<BatchVerdict>(BatchVerdict::Under));
    QCOMPARE(BatchVerdictOf(kit.records.front()), std::optional<BatchVerdict>());
  }

  // However the commits cut the records, following them part by part ends where reading
  // them all at once does.
  void partsGiveWhatTheWholeGives() {
    const OrderJournalKit kit = TwoOrders();
    const std::optional<OrderProgress> whole = FollowAll(kit.records);
    for (std::size_t cut = 0; cut <= kit.records.size(); ++cut) {
      OrderFollower follower;
      std::optional<OrderFollower::Read> read = follower.Committed();
      QVERIFY(read);
      OrderFollower::Found first{read->running, std::int64_t(cut)};
      for (std::size_t i = 0; i < cut; ++i) FollowOrder(first.running, kit.records[i]);
      QVERIFY(!follower.Answered(*read, first));
      read = follower.Committed();
      QVERIFY(read);
      QCOMPARE(read->afterSeq, std::int64_t(cut));
      OrderFollower::Found rest{read->running, std::int64_t(kit.records.size())};
      for (std::size_t i = cut; i < kit.records.size(); ++i)
        FollowOrder(rest.running, kit.records[i]);
      bool changed = false;
      follower.Answered(*read, rest, &changed);
      QVERIFY2(SameProgress(follower.running(), whole), qPrintable(QString::number(cut)));
    }
  }

  void oneReadAtATime() {
    OrderFollower follower;
    const std::optional<OrderFollower::Read> first = follower.Committed();
    QVERIFY(first);
    QCOMPARE(first->afterSeq, std::int64_t{0});
    QVERIFY(!follower.Committed());  // asked again when the read ends
    QVERIFY(!follower.Committed());
    OrderJournalKit kit;
    kit.Start(TestOrder("З-1", 3));
    kit.Batch(12.0);
    OrderFollower::Found found{FollowAll(kit.records), 2};
    bool changed = false;
    const std::optional<OrderFollower::Read> again = follower.Answered(*first, found, &changed);
    QVERIFY(changed);
    QVERIFY(again);
    QCOMPARE(again->afterSeq, std::int64_t{2});
    QVERIFY(again->running);
    QCOMPARE(again->running->batchesDone(), std::int64_t{1});
    // A read that fails changes nothing; the next commit reads from the same place.
    QVERIFY(!follower.Answered(*again, std::nullopt, &changed));
    QVERIFY(!changed);
    QCOMPARE(follower.Committed()->afterSeq, std::int64_t{2});
  }

  void anAnswerAboutTheFileLeftBehindIsDropped() {
    OrderFollower follower;
    const OrderFollower::Read old = *follower.Committed();
    const OrderFollower::Read fresh = follower.Moved();
    QCOMPARE(fresh.afterSeq, std::int64_t{0});
    QVERIFY(!fresh.running);
    OrderJournalKit kit;
    kit.Start(TestOrder("З-1", 3));
    bool changed = true;
    QVERIFY(!follower.Answered(old, OrderFollower::Found{FollowAll(kit.records), 1}, &changed));
    QVERIFY(!changed);
    QVERIFY(!follower.running());
    follower.Answered(fresh, OrderFollower::Found{FollowAll(kit.records), 1}, &changed);
    QVERIFY(changed);
    QCOMPARE(follower.running()->order().id, std::string("З-1"));
  }
};

QTEST_GUILESS_MAIN(TestOrderFollow)
#include "tst_orderfollow.moc"

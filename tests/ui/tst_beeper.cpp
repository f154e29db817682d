// The desktop bell: a burst rings every bell, one after another, without blocking; the
// spacing follows the clock, simulated here.

#include <QtTest>

#include "FakePlatform.h"
#include "QtBeeper.h"
#include "QtClock.h"

using ormik::QtBeeper;
using ormik::fakes::FakeClock;

namespace {

constexpr int kSpacingMs = 60;

}  // namespace

class TestBeeper : public QObject {
  Q_OBJECT

 private slots:
  void burstRingsSpacedBells_data();
  void burstRingsSpacedBells();
  void newBurstStartsAfterSilence();
  void aClockSetBackDoesNotSilenceTheBell();
  void theTimerRingsOnTheSystemClock();
};

void TestBeeper::burstRingsSpacedBells_data() {
  QTest::addColumn<int>("beeps");
  QTest::addColumn<int>("rings");
  QTest::newRow("one bell") << 1 << 1;
  QTest::newRow("one burst") << 50 << 50;
  // A second burst asked for while the first plays tops the queue up to one burst.
  // The first bell rings at once, so 50 more can wait behind it.
  QTest::newRow("two bursts at once") << 100 << 51;
  QTest::newRow("a standing alarm's many bursts") << 1000 << 51;
}

void TestBeeper::burstRingsSpacedBells() {
  QFETCH(int, beeps);
  QFETCH(int, rings);
  FakeClock clock;
  int rung = 0;
  QtBeeper beeper(
      clock, [&rung] { ++rung; }, kSpacingMs);

  for (int i = 0; i < beeps; ++i) beeper.Beep();
  // The calls return at once: only the first bell has sounded so far.
  QCOMPARE(rung, 1);
  // The next one waits for the clock, however often it is asked.
  beeper.RingDue();
  clock.ms += kSpacingMs - 1;
  beeper.RingDue();
  QCOMPARE(rung, 1);
  clock.ms += 1;
  beeper.RingDue();
  QCOMPARE(rung, std::min(2, rings));
  for (int i = 0; i < 2 * rings; ++i) {
    clock.ms += kSpacingMs;
    beeper.RingDue();
  }
  QCOMPARE(rung, rings);
  QCOMPARE(beeper.pending(), 0);
}

void TestBeeper::newBurstStartsAfterSilence() {
  FakeClock clock;
  int rung = 0;
  QtBeeper beeper(
      clock, [&rung] { ++rung; }, kSpacingMs);
  for (int i = 0; i < 50; ++i) beeper.Beep();
  for (int i = 0; i < 60; ++i) {
    clock.ms += kSpacingMs;
    beeper.RingDue();
  }
  QCOMPARE(rung, 50);
  clock.ms += 10;
  for (int i = 0; i < 50; ++i) beeper.Beep();
  QCOMPARE(rung, 51);  // the new burst's first bell at once
  for (int i = 0; i < 60; ++i) {
    clock.ms += kSpacingMs;
    beeper.RingDue();
  }
  QCOMPARE(rung, 100);
}

void TestBeeper::aClockSetBackDoesNotSilenceTheBell() {
  FakeClock clock;
  int rung = 0;
  QtBeeper beeper(
      clock, [&rung] { ++rung; }, kSpacingMs);
  beeper.Beep();
  beeper.Beep();
  QCOMPARE(rung, 1);
  clock.ms -= 3600 * 1000;
  beeper.RingDue();
  QCOMPARE(rung, 2);
}

// In the program the timer wakes the bell and the system's clock says when.
void TestBeeper::theTimerRingsOnTheSystemClock() {
  ormik::QtClock clock;
  int rung = 0;
  QtBeeper beeper(
      clock, [&rung] { ++rung; }, 2);
  for (int i = 0; i < 50; ++i) beeper.Beep();
  QCOMPARE(rung, 1);
  QTRY_COMPARE(rung, 50);
  QCOMPARE(beeper.pending(), 0);
}

QTEST_MAIN(TestBeeper)
#include "tst_beeper.moc"

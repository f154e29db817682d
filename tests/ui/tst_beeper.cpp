// The desktop bell: a burst rings every bell, one after another, without blocking.

#include <QtTest>

#include "QtBeeper.h"

using ormik::QtBeeper;

class TestBeeper : public QObject {
  Q_OBJECT

 private slots:
  void burstRingsSpacedBells_data();
  void burstRingsSpacedBells();
  void newBurstStartsAfterSilence();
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
  int rung = 0;
  QtBeeper beeper([&rung] { ++rung; }, 2);

  for (int i = 0; i < beeps; ++i) beeper.Beep();
  // The calls return at once: only the first bell has sounded so far.
  QCOMPARE(rung, 1);
  QTRY_COMPARE(rung, rings);
  QCOMPARE(beeper.pending(), 0);
  QTest::qWait(20);
  QCOMPARE(rung, rings);
}

void TestBeeper::newBurstStartsAfterSilence() {
  int rung = 0;
  QtBeeper beeper([&rung] { ++rung; }, 2);
  for (int i = 0; i < 50; ++i) beeper.Beep();
  QTRY_COMPARE(rung, 50);
  QTest::qWait(10);
  for (int i = 0; i < 50; ++i) beeper.Beep();
  QTRY_COMPARE(rung, 100);
}

QTEST_MAIN(TestBeeper)
#include "tst_beeper.moc"

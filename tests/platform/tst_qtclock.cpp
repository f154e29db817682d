/*
 * Checks that local date and time become a count of days since 1899-12-30, with the time of day as
 * the fraction, and that the clock's own reading is on that scale.
 */
#include <QTest>

#include "QtClock.h"

class TstQtClock : public QObject {
  Q_OBJECT

 private slots:
  void countsDaysSince1899_12_30_data() {
    QTest::addColumn<QDateTime>("local");
    QTest::addColumn<double>("expected");
    QTest::newRow("the epoch") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
    QTest::newRow("noon two days later") << QDateTime(QDate(1900, 1, 1), QTime(12, 0)) << 2.5;
    // Eight hours are 8 / 24 = 1/3 of a day.
    QTest::newRow("a morning in 2026")
        << QDateTime(QDate(2026, 12, 15), QTime(8, 0)) << 46371.0 + 1.0 / 3.0;
    QTest::newRow("five seconds after midnight")
        << QDateTime(QDate(2000, 1, 1), QTime(0, 0, 5)) << 36526.0 + 5.0 / 86400.0;
  }
  void countsDaysSince1899_12_30() {
    QFETCH(QDateTime, local);
    QFETCH(double, expected);
    QCOMPARE(ormik::QtClock::ToDateTime(local), expected);
  }

  void nowIsTheLocalTime() {
    ormik::QtClock clock;
    const double before = ormik::QtClock::ToDateTime(QDateTime::currentDateTime());
    const double now = clock.Now();
    const double after = ormik::QtClock::ToDateTime(QDateTime::currentDateTime());
    // Time moves on between the calls, so the reading is held between two others instead of being
    // compared for equality.
    QVERIFY(before <= now && now <= after);
  }
};

QTEST_APPLESS_MAIN(TstQtClock)
#include "tst_qtclock.moc"

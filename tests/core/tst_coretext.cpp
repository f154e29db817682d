/*
 * Checks the core helpers for rounding-down division, trimming, time and JSON strings. Time comes
 * in three forms here: a day count with a fraction, milliseconds since 1970, and a WallTime that
 * pairs UTC milliseconds with the zone offset in seconds. The cases gather at the edges where
 * these forms can slip by a day or a second: negative times, midnight and zones on either side of
 * UTC.
 */
#include <QtTest>

#include "DayTime.h"
#include "IntegerMath.h"
#include "JsonText.h"
#include "TextTrim.h"

using namespace ormik;

namespace {

constexpr std::int64_t kHourMs = 3600 * 1000;
// 2026-12-15 00:00:00 UTC.
constexpr std::int64_t kDec15Utc = 20802 * kMsPerDay;

}  // namespace

class TestCoreText : public QObject {
  Q_OBJECT

 private slots:
  void floorDivRoundsDown_data() {
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<qint64>("quotient");
    QTest::newRow("exact") << qint64{6} << qint64{3} << qint64{2};
    QTest::newRow("positive") << qint64{7} << qint64{3} << qint64{2};
    // Plain C++ division cuts toward zero and would give -2 here; rounding down gives -3.
    QTest::newRow("negative") << qint64{-7} << qint64{3} << qint64{-3};
    QTest::newRow("negative exact") << qint64{-6} << qint64{3} << qint64{-2};
    // One millisecond before 1970 belongs to day -1. Cutting toward zero would put it in day 0,
    // together with the day after.
    QTest::newRow("just before 1970") << qint64{-1} << qint64{kMsPerDay} << qint64{-1};
  }
  void floorDivRoundsDown() {
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    QFETCH(qint64, quotient);
    QCOMPARE(FloorDiv(a, b), quotient);
  }

  void trimmedDropsOuterSpacesOnly() {
    QCOMPARE(Trimmed("   10,000 "), std::string("10,000"));
    QCOMPARE(Trimmed("1 2"), std::string("1 2"));
    QCOMPARE(Trimmed("    "), std::string());
    QCOMPARE(Trimmed(""), std::string());
  }

  void dayTimeInMilliseconds() {
    QCOMPARE(DayTimeMs(1.5), 1 * kMsPerDay + kMsPerDay / 2);
    // Five seconds is 5/86400 of a day, which has no exact binary form, yet the way back must give
    // exactly 5000.
    QCOMPARE(DayTimeMs(SecondsSpan(5)), std::int64_t{5000});
    QCOMPARE(DayTimeOfMs(static_cast<double>(kMsPerDay) / 4), 0.25);
  }

  void clockText_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<bool>("seconds");
    QTest::addColumn<QString>("text");
    // The 999 ms are dropped, not rounded up to 08:00:06.
    QTest::newRow("morning") << qint64{8 * kHourMs + 5 * 1000 + 999} << true << "08:00:05";
    QTest::newRow("minutes only") << qint64{23 * kHourMs + 59 * 60000} << false << "23:59";
    QTest::newRow("whole days dropped") << qint64{3 * kMsPerDay + kHourMs} << true << "01:00:00";
    // A time before 1970 counts back from midnight, so -1000 ms is the last second of the previous
    // day, not a negative clock time.
    QTest::newRow("before 1970") << qint64{-1000} << true << "23:59:59";
  }
  void clockText() {
    QFETCH(qint64, ms);
    QFETCH(bool, seconds);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(ClockText(ms, seconds)), text);
  }

  void consoleTimeOfDay() {
    // 46006 is 2025-12-15; the console's clock counts days since 1899-12-30.
    QCOMPARE(TimeOfDayText(46006.0 + SecondsSpan(8 * 3600 + 5)), std::string("08:00:05"));
    // This is 0.4 ms short of midnight. The nearest whole millisecond is midnight itself, so the
    // text is 00:00:00 of the next day and not 23:59:59.
    QCOMPARE(TimeOfDayText(46006.0 + SecondsSpan(86399.9996)), std::string("00:00:00"));
  }

  // A record is shown on the wall clock where it was recorded, whatever zone reads it.
  void recordedWallClock_data() {
    QTest::addColumn<qint64>("utcMs");
    QTest::addColumn<int>("offsetS");
    QTest::addColumn<QString>("time");
    QTest::addColumn<qint64>("day");
    QTest::newRow("Moscow morning")
        << qint64{kDec15Utc + 5 * kHourMs} << 3 * 3600 << "08:00:00" << qint64{20802};
    // 23:00 UTC on the 14th plus three hours is 02:00 on the 15th, so the local day is one ahead
    // of the UTC day.
    QTest::newRow("Moscow after midnight")
        << qint64{kDec15Utc - kHourMs} << 3 * 3600 << "02:00:00" << qint64{20802};
    QTest::newRow("west, the day before")
        << qint64{kDec15Utc + kHourMs} << -5 * 3600 << "20:00:00" << qint64{20801};
    QTest::newRow("UTC") << qint64{kDec15Utc} << 0 << "00:00:00" << qint64{20802};
  }
  void recordedWallClock() {
    QFETCH(qint64, utcMs);
    QFETCH(int, offsetS);
    QFETCH(QString, time);
    QFETCH(qint64, day);
    const WallTime at{utcMs, offsetS};
    QCOMPARE(QString::fromStdString(TimeOfDayText(at)), time);
    QCOMPARE(RecordedLocalDay(at), day);
    // The start is local midnight expressed in UTC: for both Moscow rows it is 21:00 UTC on the
    // 14th. The moment must lie within the 24 hours from there.
    const std::int64_t start = RecordedDayStartUtcMs(at);
    QVERIFY(start <= utcMs && utcMs < start + kMsPerDay);
    QCOMPARE(QString::fromStdString(TimeOfDayText(WallTime{start, offsetS})),
             QStringLiteral("00:00:00"));
  }

  void jsonStringEscapes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("json");
    QTest::newRow("plain") << "Пуск"
                           << "\"Пуск\"";
    QTest::newRow("quote and backslash") << "a\"b\\c"
                                         << "\"a\\\"b\\\\c\"";
    QTest::newRow("line breaks") << "a\nb\rc\td"
                                 << "\"a\\nb\\rc\\td\"";
    QTest::newRow("control") << QString(QChar(0x01)) << "\"\\u0001\"";
  }
  void jsonStringEscapes() {
    QFETCH(QString, text);
    QFETCH(QString, json);
    std::string out;
    AppendJsonString(out, text.toStdString());
    QCOMPARE(QString::fromStdString(out), json);
  }
};

QTEST_APPLESS_MAIN(TestCoreText)
#include "tst_coretext.moc"

// The trend's axes: weight and sum ticks on round values (1, 2 or 5 times a power of ten),
// time ticks on round minutes and hours, never the same label twice.
#include <QSet>
#include <QStringList>
#include <QTest>
#include <cmath>

#include "TrendTimeAxis.h"
#include "TrendValueAxis.h"

using namespace ormik;

namespace {

constexpr std::int64_t kMidnight = 1797282000000;  // 15.12.2026 00:00 at +03:00
constexpr std::int32_t kMoscow = 3 * 3600;

// "HH:MM" or "HH:MM:SS" of the day of kMidnight (local time at +03:00) in milliseconds.
std::int64_t At(const QString& hhmmss) {
  const QStringList parts = hhmmss.split(QLatin1Char(':'));
  std::int64_t s = parts[0].toLongLong() * 3600 + parts[1].toLongLong() * 60;
  if (parts.size() > 2) s += parts[2].toLongLong();
  return kMidnight + s * 1000;
}

// Prints with the axis's own decimals, so a comparison with the expected text checks the number of
// places as well as the values: 1 reads "1.0" with one decimal and "1" with none.
QString Ticks(const ValueAxis& axis) {
  QStringList texts;
  for (const double v : axis.ticks) texts << QString::number(v, 'f', axis.decimals);
  return texts.join(QLatin1Char(' '));
}

// Splits the step into a power of ten and a factor: 20 gives 10 and 2, which passes; 25 gives 10
// and 2.5, which does not. The small term added to the logarithm keeps an exact power from
// dropping to the decade below through rounding, where the factor would come out as 10. The step
// must be above zero, since its logarithm is taken.
bool IsRoundStep(double step) {
  const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  const double m = step / power;
  return std::abs(m - 1) < 1e-9 || std::abs(m - 2) < 1e-9 || std::abs(m - 5) < 1e-9;
}

}  // namespace

class TstTrendAxes : public QObject {
  Q_OBJECT

 private slots:
  void valueAxis_data() {
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("maxIntervals");
    QTest::addColumn<bool>("fromZero");
    QTest::addColumn<QString>("expected");

    // A step of 10 would have to run from 40 to 110, seven intervals where five are allowed, so 20
    // is the smallest round step that fits.
    QTest::newRow("weights 49,92 to 104,84: steps of 20, not 27,46")
        << 49.92 << 104.84 << 5 << false << "40 60 80 100 120";
    // The highest value lies on a tick, yet the axis runs one step past it: 12 is a multiple of 2
    // and the top is 14. The rows with highs of 10 and 100 expect the same.
    QTest::newRow("a filling scale, 0 to the Доза of 12 kg")
        << 0.0 << 12.0 << 8 << false << "0 2 4 6 8 10 12 14";
    QTest::newRow("the sum starts at zero, not below it")
        << 1000.0 << 5300.0 << 5 << true << "0 2000 4000 6000";
    QTest::newRow("the sum when all of it is zero")
        << 0.0 << 0.0 << 5 << true << "0.0 0.2 0.4 0.6 0.8 1.0";
    QTest::newRow("a small spread: two decimals")
        << 2.03 << 2.11 << 4 << false << "2.00 2.05 2.10 2.15";
    QTest::newRow("a flat line gets room around it")
        << 2.0 << 2.0 << 5 << false << "1.0 1.5 2.0 2.5 3.0";
    QTest::newRow("an empty scale at zero") << 0.0 << 0.0 << 4 << false << "-1.0 -0.5 0.0 0.5 1.0";
    QTest::newRow("below zero: the axis goes below, with a 0 and no -0")
        << -3.0 << 10.0 << 5 << false << "-5 0 5 10 15";
    QTest::newRow("weights from zero: no room below zero")
        << 0.0 << 100.0 << 6 << false << "0 20 40 60 80 100 120";
    // The spread is 12.052, so a hundredth of it is 0.12 and -0.022 counts as noise; in the next
    // row -0.5 is beyond 0.125 and the axis starts at -2.
    QTest::newRow("an empty scale's noise below zero keeps the axis at zero")
        << -0.022 << 12.03 << 8 << false << "0 2 4 6 8 10 12 14";
    QTest::newRow("more than noise below zero: the axis goes below")
        << -0.5 << 12.0 << 8 << false << "-2 0 2 4 6 8 10 12 14";
    QTest::newRow("one interval allowed") << 3.0 << 7.0 << 1 << false << "0 10";
    QTest::newRow("large values") << 15230.0 << 15490.0 << 6 << false
                                  << "15200 15250 15300 15350 15400 15450 15500";
  }
  void valueAxis() {
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, maxIntervals);
    QFETCH(bool, fromZero);
    QFETCH(QString, expected);
    const ValueAxis axis = RoundValueAxis(low, high, maxIntervals, fromZero);
    QCOMPARE(Ticks(axis), expected);
    QCOMPARE(axis.low, axis.ticks.front());
    QCOMPARE(axis.high, axis.ticks.back());
  }

  // Over many ranges: the step is round, the values lie inside the axis, the ticks fit.
  void valueAxisHoldsForAnyRange() {
    for (const bool fromZero : {false, true}) {
      for (const double low : {-37.3, -0.4, 0.0, 0.07, 2.5, 49.92, 260.0, 4999.0}) {
        for (const double spread : {0.0, 0.013, 0.9, 7.0, 123.4, 9876.0}) {
          for (const int maxIntervals : {2, 4, 7, 12}) {
            const ValueAxis a = RoundValueAxis(low, low + spread, maxIntervals, fromZero);
            const QString what = QStringLiteral("%1 + %2 / %3 %4")
                                     .arg(low)
                                     .arg(spread)
                                     .arg(maxIntervals)
                                     .arg(fromZero);
            QVERIFY2(IsRoundStep(a.step), qPrintable(what));
            // The one case in which a value may lie outside the axis: a low below zero by no more
            // than a hundredth of the spread. -0.4 is let off with a spread of 123.4 (limit 1.234)
            // but not with 7.0 (limit 0.07).
            const bool noise = low < 0 && -low <= 0.01 * spread;
            QVERIFY2((a.low <= low || noise) && a.high >= low + spread, qPrintable(what));
            QVERIFY2(a.ticks.size() >= 2 && int(a.ticks.size()) <= maxIntervals + 1,
                     qPrintable(what));
            if (fromZero) QVERIFY2(a.low <= 0.0 && (low < 0 || a.low == 0.0), qPrintable(what));
            // A flat line is left out because it may get room below zero, as 0 to 0 gets an axis
            // from -1 to 1.
            if (low >= 0 && spread > 0) QVERIFY2(a.low >= 0.0, qPrintable(what));
            // The step in units of the last place shown: 0.05 with two decimals is 5, a whole
            // number; with one decimal it would be 0.5 and the labels would no longer match the
            // ticks.
            const double rel = a.step / std::pow(10.0, -a.decimals);
            QVERIFY2(std::abs(rel - std::round(rel)) < 1e-6, qPrintable(what));  // labels exact
          }
        }
      }
    }
  }

  void timeAxis_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("width");
    // Whole hours, except that 5 stands for +05:30 in timeAxis().
    QTest::addColumn<int>("offsetH");
    QTest::addColumn<QString>("expected");

    // An hour on 578 px makes 9.63 px a minute: 5 min would be 48 px, under the 60 asked for,
    // while 10 min are 96 px.
    QTest::newRow("an hour on 578 px: every 10 min")
        << "12:03:20" << 60 << 578 << 3 << "12:10 12:20 12:30 12:40 12:50 13:00";
    QTest::newRow("eight hours on 1250 px: every 30 min, no label twice")
        << "04:35:10" << 480 << 1250 << 3
        << "05:00 05:30 06:00 06:30 07:00 07:30 08:00 08:30 09:00 09:30 10:00 10:30 "
           "11:00 11:30 12:00 12:30";
    QTest::newRow("eight hours on 578 px: every hour")
        << "04:35:10" << 480 << 578 << 3 << "05:00 06:00 07:00 08:00 09:00 10:00 11:00 12:00";
    QTest::newRow("ten minutes on 578 px: every 2 min")
        << "12:33:20" << 10 << 578 << 3 << "12:34 12:36 12:38 12:40 12:42";
    QTest::newRow("ten minutes on 1000 px: every minute")
        << "12:33:20" << 10 << 1000 << 3
        << "12:34 12:35 12:36 12:37 12:38 12:39 12:40 12:41 12:42 12:43";
    QTest::newRow("two minutes zoomed in: seconds shown")
        << "12:33:20" << 2 << 578 << 3
        << "12:33:30 12:33:45 12:34:00 12:34:15 12:34:30 12:34:45 12:35:00 12:35:15";
    QTest::newRow("across midnight")
        << "23:10" << 60 << 578 << 3 << "23:10 23:20 23:30 23:40 23:50 00:00 00:10";
    QTest::newRow("ticks on both edges are kept")
        << "12:00" << 60 << 578 << 3 << "12:00 12:10 12:20 12:30 12:40 12:50 13:00";
    // The start is read at +03:00, so 12:03:20 is 09:03:20 UTC and 14:33:20 at +05:30; the first
    // ten-minute tick after it is 14:40.
    QTest::newRow("round in local time, not in UTC: +05:30")
        << "12:03:20" << 60 << 578 << 5 << "14:40 14:50 15:00 15:10 15:20 15:30";
    // Half a pixel a minute: two hours are exactly 60 px, which is enough.
    QTest::newRow("a narrow chart: every 2 hours")
        << "04:35:10" << 480 << 240 << 3 << "06:00 08:00 10:00 12:00";
  }
  void timeAxis() {
    QFETCH(QString, from);
    QFETCH(int, minutes);
    QFETCH(int, width);
    QFETCH(int, offsetH);
    QFETCH(QString, expected);
    const std::int64_t fromMs = At(from);
    // +05:30 for the row that says so, to show that the hours of any zone are used.
    const std::int32_t offset = offsetH == 5 ? 5 * 3600 + 1800 : offsetH * 3600;
    const TimeAxis axis = RoundTimeAxis(fromMs, fromMs + minutes * 60000LL, width, 60, offset);
    QStringList labels;
    for (const TimeTick& t : axis.ticks) labels << QString::fromStdString(t.label);
    QCOMPARE(labels.join(QLatin1Char(' ')), expected);
  }

  // At every width and zoom the chart can have: round steps, enough room, no label twice.
  void timeLabelsNeverRepeat() {
    const std::int64_t from = At(QStringLiteral("07:59:47"));
    for (int width = 120; width <= 2400; width += 37) {
      // Each span is a quarter longer than the one before, from a minute up to at most 8 h. Below
      // 24 h a clock time cannot come round again, so a repeated label means ticks finer than the
      // label shows.
      for (std::int64_t spanMs = 60000; spanMs <= 8 * 3600000LL; spanMs = spanMs * 5 / 4) {
        const TimeAxis axis = RoundTimeAxis(from, from + spanMs, width, 60, kMoscow);
        const QString what = QStringLiteral("%1 px, %2 ms").arg(width).arg(spanMs);
        QSet<QString> seen;
        for (std::size_t i = 0; i < axis.ticks.size(); ++i) {
          const TimeTick& t = axis.ticks[i];
          QVERIFY2(!seen.contains(QString::fromStdString(t.label)), qPrintable(what));
          seen.insert(QString::fromStdString(t.label));
          // The offset is added first, as the ticks must be multiples of the step in local time,
          // not in UTC.
          QCOMPARE((t.utcMs + kMoscow * 1000LL) % axis.stepMs, std::int64_t(0));
          QVERIFY2(t.utcMs >= from && t.utcMs <= from + spanMs, qPrintable(what));
        }
        QVERIFY2(double(axis.stepMs) * width / double(spanMs) >= 60.0, qPrintable(what));
      }
    }
  }
};

QTEST_APPLESS_MAIN(TstTrendAxes)
#include "tst_trendaxes.moc"

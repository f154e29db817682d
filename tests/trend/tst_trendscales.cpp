// The trend's two scales from what is in view: the weight's takes in the Доза levels that
// reach into the view, the sum's is its own; round defaults when nothing is in view.
#include <QTest>
#include <vector>

#include "TrendScales.h"

using namespace ormik;

namespace {

// Built as a rising column, first at the minimum and last at the maximum; the sum is left unset.
TrendColumn Weight(double min, double max) {
  TrendColumn c;
  c.hasWeight = true;
  c.min = c.first = min;
  c.max = c.last = max;
  return c;
}

TrendColumn Sum(double sum) {
  TrendColumn c;
  c.hasSum = true;
  c.sum = sum;
  return c;
}

constexpr std::int64_t kFrom = 1000000;
constexpr std::int64_t kTo = 1600000;
constexpr int kIntervals = 5;

}  // namespace

// QTest columns and QFETCH carry values through QVariant, which needs these types declared as
// metatypes, outside any namespace and before their first use.
Q_DECLARE_METATYPE(std::vector<TrendColumn>)
Q_DECLARE_METATYPE(std::vector<DoseLevel>)

class TstTrendScales : public QObject {
  Q_OBJECT

 private slots:
  // Each scale is the round axis over the values it takes in.
  void scalesTakeInWhatIsInView_data() {
    QTest::addColumn<std::vector<TrendColumn>>("columns");
    QTest::addColumn<std::vector<DoseLevel>>("doses");
    QTest::addColumn<double>("weightLow");
    QTest::addColumn<double>("weightHigh");
    QTest::addColumn<double>("sumLow");
    QTest::addColumn<double>("sumHigh");

    QTest::newRow("nothing in view: 0 to 10 and 0 to 100")
        << std::vector<TrendColumn>{} << std::vector<DoseLevel>{} << 0.0 << 10.0 << 0.0 << 100.0;
    // 1 and 9 are the lowest minimum and the highest maximum over both weight columns.
    QTest::newRow("weights and sums")
        << std::vector<TrendColumn>{Weight(1.0, 4.0), Weight(2.0, 9.0), Sum(250.0), Sum(300.0)}
        << std::vector<DoseLevel>{} << 1.0 << 9.0 << 250.0 << 300.0;
    // This one began 5 s before the view and ends 5 s into it; that overlap is enough for 12 to
    // replace 9 as the high. With no sum in view the sum's scale stays at its default.
    QTest::newRow("a Доза in view raises the weight's scale")
        << std::vector<TrendColumn>{Weight(1.0, 9.0)}
        << std::vector<DoseLevel>{{kFrom - 5000, kFrom + 5000, 12.0}} << 1.0 << 12.0 << 0.0
        << 100.0;
    // Touching the view is not enough: an end exactly at kFrom, or in the next row a beginning
    // exactly at kTo, leaves the high at 9.
    QTest::newRow("a Доза ended before the view does not")
        << std::vector<TrendColumn>{Weight(1.0, 9.0)}
        << std::vector<DoseLevel>{{kFrom - 5000, kFrom, 12.0}} << 1.0 << 9.0 << 0.0 << 100.0;
    QTest::newRow("nor one that begins after it")
        << std::vector<TrendColumn>{Weight(1.0, 9.0)}
        << std::vector<DoseLevel>{{kTo, kTo + 5000, 12.0}} << 1.0 << 9.0 << 0.0 << 100.0;
  }

  void scalesTakeInWhatIsInView() {
    QFETCH(std::vector<TrendColumn>, columns);
    QFETCH(std::vector<DoseLevel>, doses);
    QFETCH(double, weightLow);
    QFETCH(double, weightHigh);
    QFETCH(double, sumLow);
    QFETCH(double, sumHigh);
    const TrendScales scales = ScalesInView(columns, doses, kFrom, kTo, kIntervals, 10.0, 110.0);
    // The expected axes come from the same rounding function, so this test pins the range each
    // scale takes in, not the rounding. The last argument differs because the sum's axis starts at
    // zero and the weight's need not.
    const ValueAxis weight = RoundValueAxis(weightLow, weightHigh, kIntervals, false);
    const ValueAxis sum = RoundValueAxis(sumLow, sumHigh, kIntervals, true);
    QCOMPARE(scales.weight.axis.low, weight.low);
    QCOMPARE(scales.weight.axis.high, weight.high);
    QCOMPARE(scales.weight.axis.step, weight.step);
    QCOMPARE(scales.sum.axis.low, sum.low);
    QCOMPARE(scales.sum.axis.high, sum.high);
    QCOMPARE(scales.sum.axis.step, sum.step);
  }

  // The rows run from the axis's high at the top to its low at the bottom.
  void rowsRunDownFromTheHigh() {
    const TrendScales scales =
        ScalesInView({Weight(0.0, 10.0), Sum(100.0)}, {}, kFrom, kTo, kIntervals, 10.0, 110.0);
    const PlotScale& w = scales.weight;
    // Pixel rows grow downwards, so the high gets the smaller number. The middle value must land
    // on 60, halfway from 10 to 110.
    QCOMPARE(w.ToY(w.axis.high), 10.0);
    QCOMPARE(w.ToY(w.axis.low), 110.0);
    QCOMPARE(w.ToY((w.axis.low + w.axis.high) / 2), 60.0);
    QCOMPARE(scales.sum.top, 10.0);
    QCOMPARE(scales.sum.bottom, 110.0);
  }
};

QTEST_APPLESS_MAIN(TstTrendScales)

#include "tst_trendscales.moc"

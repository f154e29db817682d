// The trend's two scales from what is in view: the weight's takes in the Доза levels that
// reach into the view, the sum's is its own; round defaults when nothing is in view.
#include <QTest>
#include <vector>

#include "TrendScales.h"

using namespace ormik;

namespace {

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

Q_DECLARE_METATYPE(std::vector<TrendColumn>)
Q_DECLARE_METATYPE(std::vector<DoseLevel>)

class TstTrendScales : public QObject {
  Q_OBJECT

 private slots:
  void scalesCoverWhatIsInView_data() {
    QTest::addColumn<std::vector<TrendColumn>>("columns");
    QTest::addColumn<std::vector<DoseLevel>>("doses");
    // The ranges the axes must cover, and the weight's upper end at most.
    QTest::addColumn<double>("weightLow");
    QTest::addColumn<double>("weightHigh");
    QTest::addColumn<double>("weightHighAtMost");
    QTest::addColumn<double>("sumHigh");

    QTest::newRow("nothing in view: 0 to 10 and 0 to 100")
        << std::vector<TrendColumn>{} << std::vector<DoseLevel>{} << 0.0 << 10.0 << 10.0 << 100.0;
    QTest::newRow("weights and sums")
        << std::vector<TrendColumn>{Weight(1.0, 4.0), Weight(2.0, 9.0), Sum(250.0)}
        << std::vector<DoseLevel>{} << 1.0 << 9.0 << 10.0 << 250.0;
    QTest::newRow("a Доза in view raises the weight's scale")
        << std::vector<TrendColumn>{Weight(1.0, 9.0)}
        << std::vector<DoseLevel>{{kFrom - 5000, kFrom + 5000, 12.0}} << 1.0 << 12.0 << 15.0
        << 100.0;
    QTest::newRow("a Доза ended before the view does not")
        << std::vector<TrendColumn>{Weight(1.0, 9.0)}
        << std::vector<DoseLevel>{{kFrom - 5000, kFrom, 12.0}} << 1.0 << 9.0 << 10.0 << 100.0;
    QTest::newRow("nor one that begins after it")
        << std::vector<TrendColumn>{Weight(1.0, 9.0)}
        << std::vector<DoseLevel>{{kTo, kTo + 5000, 12.0}} << 1.0 << 9.0 << 10.0 << 100.0;
  }

  void scalesCoverWhatIsInView() {
    QFETCH(std::vector<TrendColumn>, columns);
    QFETCH(std::vector<DoseLevel>, doses);
    QFETCH(double, weightLow);
    QFETCH(double, weightHigh);
    QFETCH(double, weightHighAtMost);
    QFETCH(double, sumHigh);
    const TrendScales scales = ScalesInView(columns, doses, kFrom, kTo, kIntervals, 10.0, 110.0);
    QVERIFY(scales.weight.axis.low <= weightLow);
    QVERIFY(scales.weight.axis.high >= weightHigh);
    QVERIFY(scales.weight.axis.high <= weightHighAtMost);
    QVERIFY(scales.sum.axis.high >= sumHigh);
    QCOMPARE(scales.sum.axis.low, 0.0);  // the sum's scale starts at zero
    QVERIFY(scales.weight.axis.ticks.size() <= std::size_t(kIntervals + 1));
  }

  // The rows run from the axis's high at the top to its low at the bottom.
  void rowsRunDownFromTheHigh() {
    const TrendScales scales =
        ScalesInView({Weight(0.0, 10.0), Sum(100.0)}, {}, kFrom, kTo, kIntervals, 10.0, 110.0);
    const PlotScale& w = scales.weight;
    QCOMPARE(w.ToY(w.axis.high), 10.0);
    QCOMPARE(w.ToY(w.axis.low), 110.0);
    QCOMPARE(w.ToY((w.axis.low + w.axis.high) / 2), 60.0);
    QCOMPARE(scales.sum.top, 10.0);
    QCOMPARE(scales.sum.bottom, 110.0);
  }
};

QTEST_APPLESS_MAIN(TstTrendScales)

#include "tst_trendscales.moc"

// One sample a second from the console's reports, in simulated time.
#include <QTest>

#include "FakePlatform.h"
#include "TrendSampler.h"

using namespace ormik;
using ormik::fakes::FakeClock;
using ormik::fakes::FakeWallClock;

namespace {

class CollectingSink : public TrendSampleSink {
 public:
  std::vector<TrendSample> samples;
  void Store(const TrendSample& sample) override { samples.push_back(sample); }
};

ConsoleEvent Weight(double kg, bool dosing = false) {
  ConsoleEvent e;
  e.kind = ConsoleEventKind::WeightRead;
  e.value = kg;
  e.dosing = dosing;
  return e;
}

ConsoleEvent Sum(double kg) {
  ConsoleEvent e;
  e.kind = ConsoleEventKind::SumRead;
  e.value = kg;
  return e;
}

ConsoleEvent Alarm(std::uint8_t code) {
  ConsoleEvent e;
  e.kind = ConsoleEventKind::AlarmRaised;
  e.code = code;
  e.cause = code == 8   ? AlarmCause::Timeout
            : code == 9 ? AlarmCause::WriteFailure
                        : AlarmCause::Reply;
  return e;
}

}  // namespace

class TstTrendSampler : public QObject {
  Q_OBJECT

  FakeClock clock_;
  FakeWallClock wall_{clock_};
  CollectingSink sink_;
  std::int64_t start_ = 0;
  std::int64_t startMs_ = 0;  // the simulated clock at start_

  void At(std::int64_t ms) { clock_.ms = startMs_ + ms; }

 private slots:
  void init() {
    sink_.samples.clear();
    startMs_ = clock_.ms = 8 * 3600 * 1000;  // a whole second
    start_ = wall_.Now().utcMs;
  }

  void oneSampleASecondWithMinMaxLast() {
    TrendSampler sampler(sink_, wall_);
    const double weights[] = {5.0, 7.5, 2.0, 6.0};
    for (int i = 0; i < 4; ++i) {
      At(100 + i * 100);
      sampler.Report(Weight(weights[i], i == 1));
    }
    At(900);
    sampler.Report(Sum(120.0));
    QVERIFY(sink_.samples.empty());  // the second is not over yet
    At(1000);
    sampler.Report(Weight(6.5));
    QCOMPARE(sink_.samples.size(), std::size_t(1));
    const TrendSample& s = sink_.samples[0];
    QCOMPARE(s.utcMs, start_);
    QCOMPARE(s.min, 2.0);
    QCOMPARE(s.max, 7.5);
    QCOMPARE(s.last, 6.0);
    QVERIFY(s.hasSum);
    QCOMPARE(s.sum, 120.0);
    QVERIFY(s.dosing);  // dosing at one moment of the second
    QVERIFY(s.linkUp && s.hasWeight);
  }

  // A second carries the places of the latest weight reply, a link-down second too; none
  // before the first reply that told them.
  void secondsCarryTheWeightsPlaces() {
    TrendSampler sampler(sink_, wall_);
    At(100);
    sampler.Report(Weight(5.0));
    At(1100);
    ConsoleEvent two = Weight(5.25);
    two.decimals = 2;
    sampler.Report(two);
    At(2100);
    ConsoleEvent one = Weight(5.3);
    one.decimals = 1;
    sampler.Report(one);
    At(3100);
    sampler.Report(Alarm(8));
    At(4100);
    sampler.Poll();
    QCOMPARE(sink_.samples.size(), std::size_t(4));
    QCOMPARE(sink_.samples[0].decimals, -1);
    QCOMPARE(sink_.samples[1].decimals, 2);
    QCOMPARE(sink_.samples[2].decimals, 1);
    QVERIFY(!sink_.samples[3].hasWeight);
    QCOMPARE(sink_.samples[3].decimals, 1);
  }

  void pollClosesASecondWithoutFurtherWeight() {
    TrendSampler sampler(sink_, wall_);
    At(300);
    sampler.Report(Weight(1.0));
    At(999);
    sampler.Poll();
    QVERIFY(sink_.samples.empty());
    At(1400);
    sampler.Poll();
    QCOMPARE(sink_.samples.size(), std::size_t(1));
    QVERIFY(!sink_.samples[0].hasSum);
    At(5000);
    sampler.Poll();  // no weight since: nothing stored, the trend shows the gap
    QCOMPARE(sink_.samples.size(), std::size_t(1));
  }

  void linkAlarmMarksEverySecondDownUntilAWeight() {
    TrendSampler sampler(sink_, wall_);
    At(100);
    sampler.Report(Weight(3.0));
    At(5200);
    sampler.Report(Alarm(8));  // no reply for 5 s
    for (int ms = 5300; ms <= 8000; ms += 100) {
      At(ms);
      sampler.Poll();
    }
    At(8100);
    sampler.Report(Alarm(9));
    At(8500);
    sampler.Report(Weight(4.0));
    At(9000);
    sampler.Poll();
    // Second 0 up; seconds 5, 6 and 7 down; second 8 down (an alarm in it), with the
    // weight that came at its end.
    QCOMPARE(sink_.samples.size(), std::size_t(5));
    QVERIFY(sink_.samples[0].linkUp);
    for (int i = 1; i <= 3; ++i) {
      QCOMPARE(sink_.samples[i].utcMs, start_ + (4 + i) * 1000);
      QVERIFY(!sink_.samples[i].linkUp);
      QVERIFY(!sink_.samples[i].hasWeight);
    }
    QCOMPARE(sink_.samples[4].utcMs, start_ + 8000);
    QVERIFY(!sink_.samples[4].linkUp);
    QCOMPARE(sink_.samples[4].last, 4.0);
  }

  void controllerAlarmIsNoGap() {
    TrendSampler sampler(sink_, wall_);
    At(100);
    sampler.Report(Alarm(3));  // a controller alarm: the link itself works
    At(200);
    sampler.Report(Weight(2.0));
    At(1000);
    sampler.Poll();
    QCOMPARE(sink_.samples.size(), std::size_t(1));
    QVERIFY(sink_.samples[0].linkUp);
  }

  void sumCarriesOverSecondsWithoutASumRead() {
    TrendSampler sampler(sink_, wall_);
    At(100);
    sampler.Report(Sum(50.0));
    sampler.Report(Weight(1.0));
    At(1100);
    sampler.Report(Weight(1.0));
    At(2100);
    sampler.Poll();
    QCOMPARE(sink_.samples.size(), std::size_t(2));
    QCOMPARE(sink_.samples[1].sum, 50.0);
    QVERIFY(sink_.samples[1].hasSum);
  }
};

QTEST_APPLESS_MAIN(TstTrendSampler)
#include "tst_trendsampler.moc"

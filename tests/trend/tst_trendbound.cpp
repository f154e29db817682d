// The trend's data over a week of running, in simulated time: a second's sample every
// second, a batch every 2 s, an alarm episode every 17 minutes and once a day one cut short
// by a program stop. Whatever the span, it holds that span and no more.
#include <QTest>
#include <algorithm>

#include "TrendData.h"

using namespace ormik;

namespace {

constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kMinute = 60 * kSecond;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;
constexpr std::int64_t kStart = 1765774800000;  // 2026-12-15 05:00 UTC

constexpr std::int64_t kEpisodeEvery = 17 * kMinute;
constexpr std::int64_t kEpisodeLength = 40 * kSecond;

}  // namespace

class TstTrendBound : public QObject {
  Q_OBJECT

 private slots:
  void aWeekHoldsOnlyTheSpan_data() {
    QTest::addColumn<std::int64_t>("spanMs");
    QTest::newRow("10 min") << 10 * kMinute;
    QTest::newRow("1 h") << kHour;
    QTest::newRow("8 h, the widest") << 8 * kHour;
  }

  void aWeekHoldsOnlyTheSpan() {
    QFETCH(std::int64_t, spanMs);
    TrendData data;
    data.KeepOnly(spanMs);
    const std::int64_t reach = spanMs + TrendData::kTrimSlackMs;
    const std::size_t maxSamples = static_cast<std::size_t>(reach / kSecond) + 1;
    const std::size_t maxBatches = static_cast<std::size_t>(reach / (2 * kSecond)) + 1;
    const std::size_t maxAlarms = static_cast<std::size_t>(reach / kEpisodeEvery) + 2;
    std::size_t mostSamples = 0;
    std::int64_t openSince = -1;

    for (std::int64_t t = kStart; t < kStart + 7 * kDay; t += kSecond) {
      TrendSample s;
      s.utcMs = t;
      s.min = s.max = s.last = static_cast<double>((t / kSecond) % 20);
      data.AddSample(s);
      if ((t - kStart) % (2 * kSecond) == 0) data.AddBatch({t, 10.0});
      const std::int64_t intoEpisode = (t - kStart) % kEpisodeEvery;
      const bool cutShort = (t - kStart) / kEpisodeEvery % 85 == 84;  // about once a day
      if (intoEpisode == 0) {
        data.BeginAlarm({t, t, true, 3, "Не открыта ВЫПУСКНАЯ заслонка"});
        openSince = t;
      } else if (intoEpisode == kEpisodeLength && !cutShort) {
        data.EndAlarm({openSince, t, false, 3, "Не открыта ВЫПУСКНАЯ заслонка"});
      }

      mostSamples = std::max(mostSamples, data.samples.capacity());
      if ((t - kStart) % (10 * kMinute) != 0) continue;
      // Bounded: nothing older than the span and a minute's slack.
      QVERIFY2(data.samples.size() <= maxSamples, qPrintable(QString::number(t)));
      QVERIFY(data.samples.front().utcMs >= t - reach);
      QVERIFY(data.batches.size() <= maxBatches);
      QVERIFY(data.batches.front().atMs >= t - reach);
      QVERIFY(data.alarms.size() <= maxAlarms);
      const auto open = std::count_if(data.alarms.begin(), data.alarms.end(),
                                      [](const TrendAlarm& a) { return a.open; });
      QVERIFY(open <= 1);
      // And complete: the whole span is still there once the week has run that long.
      if (t - kStart >= spanMs) {
        QVERIFY(data.samples.front().utcMs <= t - spanMs);
        QCOMPARE(data.samples.back().utcMs, t);
        QVERIFY(data.batches.front().atMs <= t - spanMs + 2 * kSecond);
      }
    }
    // The memory itself, not only the count: the vector never grew past twice its bound.
    QVERIFY(mostSamples <= 2 * maxSamples);
  }

  void withoutABoundEverythingIsKept() {
    TrendData data;
    for (std::int64_t t = kStart; t < kStart + kDay; t += kSecond) {
      TrendSample s;
      s.utcMs = t;
      data.AddSample(s);
    }
    QCOMPARE(data.samples.size(), std::size_t(kDay / kSecond));
    data.KeepOnly(kHour);
    const std::int64_t newest = kStart + kDay - kSecond;
    QCOMPARE(data.samples.size(), std::size_t(kHour / kSecond + 1));
    QCOMPARE(data.samples.front().utcMs, newest - kHour);
  }

  void aNewEpisodeClosesOneCutShortAndTheBandsStayInOrder() {
    TrendData data;
    data.KeepOnly(kHour);
    data.BeginAlarm({kStart, kStart, true, 3, "A"});
    data.BeginAlarm({kStart + kMinute, kStart + kMinute, true, 8, "B"});
    QCOMPARE(data.alarms.size(), std::size_t(2));
    QVERIFY(!data.alarms[0].open);
    QVERIFY(data.alarms[1].open);
    // A standing episode outlives the span: it is what stands now.
    TrendSample s;
    s.utcMs = kStart + 3 * kHour;
    data.AddSample(s);
    s.utcMs += 2 * kMinute;
    data.AddSample(s);
    QCOMPARE(data.alarms.size(), std::size_t(1));
    QCOMPARE(data.alarms[0].code, 8);
    QVERIFY(data.alarms[0].open);
  }
};

QTEST_GUILESS_MAIN(TstTrendBound)
#include "tst_trendbound.moc"

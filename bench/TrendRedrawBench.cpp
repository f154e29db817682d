// The trend's redraw with eight hours of seconds (28 800 samples) on a chart of the size
// the side area gives it on a 1280-pixel and on a 1920-pixel screen, at 8 hours, 1 hour and
// 10 minutes in view; and the reduction to columns alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "TrendChart.h"
#include "TrendDecimation.h"

namespace {

constexpr std::int64_t kStart = 1797310800000;
constexpr std::int64_t kEightHoursMs = 8LL * 3600 * 1000;

// A filling and emptying scale, a batch every two minutes, a link gap and two alarms.
ormik::TrendData EightHours() {
  ormik::TrendData data;
  double sum = 0.0;
  for (int s = 0; s < 28800; ++s) {
    ormik::TrendSample t;
    t.utcMs = kStart + s * 1000LL;
    const int phase = s % 120;
    const double w = phase < 80 ? phase * 0.125 : phase < 100 ? 10.0 : (120 - phase) * 0.5;
    t.min = w - 0.02;
    t.max = w + 0.02;
    t.last = w;
    if (phase == 0 && s > 0) {
      sum += 10.0;
      data.AddBatch({t.utcMs, 10.0});
    }
    t.sum = sum;
    t.hasSum = true;
    t.dosing = s > 600 && s < 27000;
    t.linkUp = !(s > 14000 && s < 14045);
    t.hasWeight = t.linkUp;
    data.AddSample(t);
  }
  data.EndAlarm({kStart + 3600000, kStart + 3840000, false, 3, "Не открыта ВЫПУСКНАЯ заслонка"});
  data.EndAlarm({kStart + 14000000, kStart + 14045000, false, 8, "ОШИБКА при ПРИЕМЕ"});
  return data;
}

// The chart as the side area shows it live: `state.range(0)` minutes up to the last sample,
// `state.range(1)` pixels wide.
void BM_TrendRedraw(benchmark::State& state) {
  ormik::TrendChart chart;
  chart.data() = EightHours();
  chart.setSpanMs(state.range(0) * 60 * 1000);
  chart.setNowForTest(kStart + kEightHoursMs);
  chart.resize(static_cast<int>(state.range(1)), 300);
  QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    chart.paintChart(painter, image.rect());
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["samples"] = static_cast<double>(chart.data().samples.size());
  state.counters["columns"] = static_cast<double>(chart.columns().size());
}
BENCHMARK(BM_TrendRedraw)->ArgsProduct({{480, 60, 10}, {676, 1316}})->Unit(benchmark::kMillisecond);

void BM_DecimateEightHours(benchmark::State& state) {
  const ormik::TrendData data = EightHours();
  for (auto _ : state) {
    auto columns = ormik::DecimateTrend(data.samples, kStart, kStart + kEightHoursMs, 576);
    benchmark::DoNotOptimize(columns.data());
  }
}
BENCHMARK(BM_DecimateEightHours)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);  // the chart is a widget; fonts for its labels
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

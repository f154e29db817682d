#include "TrendTimeAxis.h"

#include <algorithm>

namespace ormik {

namespace {

constexpr std::int64_t kS = 1000;
constexpr std::int64_t kMin = 60 * kS;
constexpr std::int64_t kHour = 60 * kMin;
constexpr std::int64_t kDay = 24 * kHour;
constexpr std::int64_t kSteps[] = {1 * kS,    2 * kS,    5 * kS,     10 * kS,   15 * kS,
                                   30 * kS,   1 * kMin,  2 * kMin,   5 * kMin,  10 * kMin,
                                   15 * kMin, 30 * kMin, 1 * kHour,  2 * kHour, 3 * kHour,
                                   4 * kHour, 6 * kHour, 12 * kHour, kDay};

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return q * b > a ? q - 1 : q;
}

std::string Label(std::int64_t localMs, bool seconds) {
  const std::int64_t inDay = localMs - FloorDiv(localMs, kDay) * kDay;
  const int h = static_cast<int>(inDay / kHour);
  const int m = static_cast<int>(inDay % kHour / kMin);
  const int s = static_cast<int>(inDay % kMin / kS);
  const auto twoDigits = [](int v) {
    return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
  };
  std::string text = twoDigits(h) + ':' + twoDigits(m);
  if (seconds) text += ':' + twoDigits(s);
  return text;
}

}  // namespace

TimeAxis RoundTimeAxis(std::int64_t fromMs, std::int64_t toMs, int widthPx, int minGapPx,
                       std::int32_t utcOffsetS) {
  TimeAxis axis;
  if (toMs <= fromMs || widthPx <= 0) return axis;
  const double pxPerMs = static_cast<double>(widthPx) / static_cast<double>(toMs - fromMs);
  axis.stepMs = kDay;
  for (const std::int64_t step : kSteps) {
    if (static_cast<double>(step) * pxPerMs >= minGapPx) {
      axis.stepMs = step;
      break;
    }
  }
  const std::int64_t offsetMs = static_cast<std::int64_t>(utcOffsetS) * kS;
  const bool seconds = axis.stepMs < kMin;
  // The first round local moment at or after the start.
  std::int64_t local = FloorDiv(fromMs + offsetMs + axis.stepMs - 1, axis.stepMs) * axis.stepMs;
  for (; local - offsetMs <= toMs; local += axis.stepMs) {
    axis.ticks.push_back({local - offsetMs, Label(local, seconds)});
  }
  return axis;
}

}  // namespace ormik

/*
 * Picks the first step of a rising table whose ticks stand far enough apart, then walks local time
 * in that step and stores the ticks in UTC with their labels.
 */
#include "TrendTimeAxis.h"

#include <algorithm>

#include "DayTime.h"
#include "IntegerMath.h"

namespace ormik {

namespace {

constexpr std::int64_t kS = 1000;
constexpr std::int64_t kMin = 60 * kS;
constexpr std::int64_t kHour = 60 * kMin;
constexpr std::int64_t kDay = kMsPerDay;
constexpr std::int64_t kSteps[] = {1 * kS,    2 * kS,    5 * kS,     10 * kS,   15 * kS,
                                   30 * kS,   1 * kMin,  2 * kMin,   5 * kMin,  10 * kMin,
                                   15 * kMin, 30 * kMin, 1 * kHour,  2 * kHour, 3 * kHour,
                                   4 * kHour, 6 * kHour, 12 * kHour, kDay};

}  // namespace

TimeAxis RoundTimeAxis(std::int64_t fromMs, std::int64_t toMs, int widthPx, int minGapPx,
                       std::int32_t utcOffsetS) {
  TimeAxis axis;
  if (toMs <= fromMs || widthPx <= 0) return axis;
  const double pxPerMs = static_cast<double>(widthPx) / static_cast<double>(toMs - fromMs);
  axis.stepMs = kDay;
  for (const std::int64_t step : kSteps) {
    // One hour over 720 px with a gap of 70 px: 5 minutes make 60 px, 10 minutes make 120 px, so
    // the step is 10 minutes.
    if (static_cast<double>(step) * pxPerMs >= minGapPx) {
      axis.stepMs = step;
      break;
    }
  }
  // Added before rounding and taken off again for the tick, so that ticks fall on round local
  // times, not round UTC ones.
  const std::int64_t offsetMs = static_cast<std::int64_t>(utcOffsetS) * kS;
  const bool seconds = axis.stepMs < kMin;
  // The first round local moment at or after the start.
  std::int64_t local = FloorDiv(fromMs + offsetMs + axis.stepMs - 1, axis.stepMs) * axis.stepMs;
  for (; local - offsetMs <= toMs; local += axis.stepMs) {
    axis.ticks.push_back({local - offsetMs, ClockText(local, seconds)});
  }
  return axis;
}

}  // namespace ormik

#include "TrendValueAxis.h"

#include <algorithm>
#include <cmath>

namespace ormik {

namespace {

// The share of the values' range left free above and below them.
constexpr double kRoom = 0.03;
constexpr double kNoise = 0.01;

// The smallest of 1, 2, 5 times a power of ten at or above `raw`.
double RoundStepAtLeast(double raw) {
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * power >= raw * (1 - 1e-9)) return m * power;
  }
  return 10.0 * power;
}

// The next larger round step: 1 -> 2 -> 5 -> 10.
double NextStep(double step) {
  const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  const double m = std::round(step / power);
  return (m < 1.5 ? 2.0 : m < 3.5 ? 5.0 : 10.0) * power;
}

}  // namespace

ValueAxis RoundValueAxis(double low, double high, int maxIntervals, bool fromZero) {
  maxIntervals = std::max(maxIntervals, 1);
  if (!std::isfinite(low) || !std::isfinite(high)) low = high = 0.0;
  if (high < low) std::swap(low, high);
  if (fromZero) {
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
  }
  // A scale's noise around empty (a dip below zero of up to 1 % of the range) stays on the
  // axis's zero, inside the plot's inset, rather than taking a whole step below it.
  if (low < 0.0 && high > 0.0 && -low <= kNoise * (high - low)) low = 0.0;
  if (high - low <= 0.0) {
    // A flat line: a round step of room around it.
    const double unit = RoundStepAtLeast(std::max(std::abs(high) * 0.1, 1.0));
    if (!(fromZero && low == 0.0)) low -= unit;
    high += unit;
  } else {
    const double room = (high - low) * kRoom;
    low = low >= 0.0 && low - room < 0.0 ? 0.0 : low - room;
    high = high <= 0.0 && high + room > 0.0 ? 0.0 : high + room;
  }
  ValueAxis axis;
  double step = RoundStepAtLeast((high - low) / maxIntervals);
  for (;;) {
    const double first = std::floor(low / step + 1e-9);
    const double last = std::ceil(high / step - 1e-9);
    if (last - first <= maxIntervals) {
      axis.step = step;
      for (double k = first; k <= last; k += 1.0) axis.ticks.push_back(k * step + 0.0);  // no -0
      axis.low = axis.ticks.front();
      axis.high = axis.ticks.back();
      break;
    }
    step = NextStep(step);
  }
  axis.decimals = std::max(0, -static_cast<int>(std::floor(std::log10(axis.step) + 1e-9)));
  return axis;
}

}  // namespace ormik

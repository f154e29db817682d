#include "TrendDecimation.h"

#include <algorithm>

namespace ormik {

std::vector<TrendColumn> DecimateTrend(const std::vector<TrendSample>& samples, std::int64_t fromMs,
                                       std::int64_t toMs, int columns) {
  std::vector<TrendColumn> out(static_cast<std::size_t>(std::max(columns, 0)));
  if (columns <= 0 || toMs <= fromMs) return out;
  const double span = static_cast<double>(toMs - fromMs);
  // The first sample at or after the start: samples are in time order.
  auto it = std::lower_bound(samples.begin(), samples.end(), fromMs,
                             [](const TrendSample& s, std::int64_t t) { return s.utcMs < t; });
  // Whether the previous drawn weight can be joined to the next one.
  bool joinable = false;
  std::int64_t previousMs = 0;
  if (it != samples.begin()) {
    const TrendSample& before = *(it - 1);
    joinable = before.hasWeight && before.linkUp;
    previousMs = before.utcMs;
  }
  int previousColumn = -1;
  for (; it != samples.end() && it->utcMs < toMs; ++it) {
    const TrendSample& s = *it;
    const int index = std::min(
        columns - 1, static_cast<int>(static_cast<double>(s.utcMs - fromMs) / span * columns));
    TrendColumn& c = out[static_cast<std::size_t>(index)];
    if (s.hasSum) {
      c.hasSum = true;
      c.sum = s.sum;
    }
    if (s.dosing) {
      // A dosing second shades every column it reaches, up to the next second when that
      // follows without a gap, so no column inside a dosing run is left white.
      const auto next = it + 1;
      std::int64_t coverEnd = s.utcMs + 1000;
      if (next != samples.end() && next->utcMs - s.utcMs <= kTrendGapMs) coverEnd = next->utcMs;
      coverEnd = std::min(coverEnd, toMs);
      const int last =
          std::min(columns - 1,
                   static_cast<int>(static_cast<double>(coverEnd - 1 - fromMs) / span * columns));
      for (int i = index; i <= last; ++i) out[static_cast<std::size_t>(i)].dosing = true;
    }
    if (!s.linkUp || !s.hasWeight) {
      c.linkDown = c.linkDown || !s.linkUp;
      joinable = false;
      continue;
    }
    const bool continues = joinable && s.utcMs - previousMs <= kTrendGapMs;
    if (!c.hasWeight) {
      c.hasWeight = true;
      c.min = s.min;
      c.max = s.max;
      c.first = s.last;
      // Joined to the nearest column to the left that holds a weight, which at short spans
      // may lie a few empty columns back.
      c.joinsPrevious = continues && previousColumn >= 0;
    } else {
      c.min = std::min(c.min, s.min);
      c.max = std::max(c.max, s.max);
      // A gap inside the column shows as the column's bar only: nothing crosses columns.
    }
    c.last = s.last;
    joinable = true;
    previousMs = s.utcMs;
    previousColumn = index;
  }
  return out;
}

}  // namespace ormik

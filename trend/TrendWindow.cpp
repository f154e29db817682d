/*
 * Computes the trend's window without keeping state: zooming and panning return a changed copy,
 * and a stretch of time is mapped to the pixel columns it touches.
 */
#include "TrendWindow.h"

#include <algorithm>
#include <cmath>

namespace ormik {

TrendWindow ZoomedWindow(const TrendWindow& window, double factor, double anchor,
                         std::int64_t nowMs) {
  TrendWindow zoomed = window;
  const double wanted = std::round(static_cast<double>(window.spanMs) * factor);
  zoomed.spanMs = std::clamp(static_cast<std::int64_t>(wanted), kTrendMinSpanMs, kTrendMaxSpanMs);
  // A following window takes its right edge from the clock, so the new span is all it needs and
  // the anchor has no effect.
  if (window.following) return zoomed;
  anchor = std::clamp(anchor, 0.0, 1.0);
  // A 60 minute span ending at minute 100 with anchor 0.25 holds minute 55 fixed; at half the span
  // the end becomes 55 + 22.5 = 77.5.
  const double fixedMs =
      static_cast<double>(window.endMs) - static_cast<double>(window.spanMs) * (1.0 - anchor);
  zoomed.endMs = static_cast<std::int64_t>(
      std::llround(fixedMs + static_cast<double>(zoomed.spanMs) * (1.0 - anchor)));
  if (zoomed.endMs >= nowMs) {
    zoomed.following = true;
    zoomed.endMs = 0;
  }
  return zoomed;
}

TrendWindow PannedWindow(const TrendWindow& window, std::int64_t deltaMs, std::int64_t nowMs) {
  TrendWindow panned = window;
  const std::int64_t end = window.EndAt(nowMs) + deltaMs;
  panned.following = end >= nowMs;
  panned.endMs = panned.following ? 0 : end;
  return panned;
}

ColumnRun ColumnsOfTime(std::int64_t beginMs, std::int64_t endMs, std::int64_t fromMs,
                        std::int64_t toMs, int columns) {
  if (columns <= 0 || toMs <= fromMs || endMs < fromMs || beginMs >= toMs || endMs < beginMs) {
    return {};
  }
  // With 100 columns over 200 ms, the time 20 to 40 gives [10, 20), and the single moment 20 to 20
  // still gives [10, 11).
  const double perMs = static_cast<double>(columns) / static_cast<double>(toMs - fromMs);
  const auto column = [&](std::int64_t ms) {
    return static_cast<int>(std::floor(static_cast<double>(ms - fromMs) * perMs));
  };
  const int first = std::clamp(column(beginMs), 0, columns - 1);
  // The column holding the end is covered; an end on a column's left edge covers nothing
  // of it, unless nothing else would be covered.
  const int last =
      std::clamp(static_cast<int>(std::ceil(static_cast<double>(endMs - fromMs) * perMs)) - 1,
                 first, columns - 1);
  return {first, last + 1};
}

}  // namespace ormik

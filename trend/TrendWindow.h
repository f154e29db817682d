#pragma once

#include <cstdint>

namespace ormik {

// The stretch of time the trend shows: the last `spanMs` up to now while it follows the
// clock, otherwise the `spanMs` up to `endMs` (history).
struct TrendWindow {
  std::int64_t spanMs = 60 * 60 * 1000;
  std::int64_t endMs = 0;
  bool following = true;

  std::int64_t EndAt(std::int64_t nowMs) const { return following ? nowMs : endMs; }
};

constexpr std::int64_t kTrendMinSpanMs = 60 * 1000;
constexpr std::int64_t kTrendMaxSpanMs = 8LL * 60 * 60 * 1000;

// The window `factor` times as wide (within the spans above), the moment at `anchor` (0 the
// left edge, 1 the right) staying where it is. A window that follows the clock keeps
// following; one whose right edge would pass now follows again.
TrendWindow ZoomedWindow(const TrendWindow& window, double factor, double anchor,
                         std::int64_t nowMs);
// The window moved by `deltaMs` (negative: into the past). Moving into the past leaves the
// live view; reaching now follows the clock again.
TrendWindow PannedWindow(const TrendWindow& window, std::int64_t deltaMs, std::int64_t nowMs);

// The pixel columns [first, end) that the time [beginMs, endMs] covers on `columns` columns
// over [fromMs, toMs): at least one column for anything that lies in view, so a short
// episode stays visible; first == end when it lies outside.
struct ColumnRun {
  int first = 0;
  int end = 0;
};
ColumnRun ColumnsOfTime(std::int64_t beginMs, std::int64_t endMs, std::int64_t fromMs,
                        std::int64_t toMs, int columns);

}  // namespace ormik

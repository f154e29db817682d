#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ormik {

struct TimeTick {
  std::int64_t utcMs = 0;
  std::string label;  // "HH:mm", or "HH:mm:ss" when the step is under a minute
};

// Ticks on round local times: every 1, 2, 5, 10, 15 or 30 seconds or minutes, or every 1,
// 2, 3, 4, 6 or 12 hours, counted from local midnight.
struct TimeAxis {
  std::int64_t stepMs = 0;
  std::vector<TimeTick> ticks;
};

// The ticks in [fromMs, toMs] of a time axis `widthPx` wide: the smallest round step that
// leaves at least `minGapPx` between neighbours. `utcOffsetS` is the local time's offset.
// No label repeats within a day.
TimeAxis RoundTimeAxis(std::int64_t fromMs, std::int64_t toMs, int widthPx, int minGapPx,
                       std::int32_t utcOffsetS);

}  // namespace ormik

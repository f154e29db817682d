/*
 * Formats the fractional part of a day count as a clock time.
 */
#include "DateTimeText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace ormik {

std::string TimeOfDayText(DateTime moment) {
  constexpr std::int64_t kMsPerDay = 86400000;
  // Rounding before the remainder lets 0.999999999 wrap to 00:00:00; 1.5 gives 12:00:00.
  std::int64_t ms = std::llround(std::fabs(moment) * kMsPerDay) % kMsPerDay;
  const int seconds = static_cast<int>(ms / 1000);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

}  // namespace ormik

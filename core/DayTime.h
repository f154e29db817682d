#pragma once

#include <cstdint>
#include <string>

#include "Clock.h"
#include "WallClock.h"

namespace ormik {

inline constexpr std::int64_t kMsPerDay = 86400000;

// The console's day-based clock (Clock.h) in milliseconds since 1899-12-30, local time.
std::int64_t DayTimeMs(DateTime moment);
// The milliseconds since 1899-12-30 as a day-based date-time.
constexpr DateTime DayTimeOfMs(double ms) {
  return ms / static_cast<double>(kMsPerDay);
}
// The span of `seconds` as a day-based real number.
constexpr DateTime SecondsSpan(double seconds) {
  return seconds / 86400.0;
}

// How a record's time is shown, on every screen, paper and file: as the wall clock read
// where and when it was recorded, that is in the record's own UTC offset, not in the zone
// of whoever reads it later. A shift's batch stays on the day it was weighed after a move
// to another zone or a change of DST. The milliseconds since 1970 on that wall clock:
std::int64_t RecordedLocalMs(const WallTime& at);
// The day since 1970-01-01 on that wall clock, and the moment (UTC ms) that day began.
std::int64_t RecordedLocalDay(const WallTime& at);
std::int64_t RecordedDayStartUtcMs(const WallTime& at);

// Whole seconds as "h:mm:ss" ("0:00:12", "26:03:09"); rounded, none below zero.
std::string DurationText(double seconds);

// The time of day of milliseconds into a day (or any milliseconds: whole days are
// dropped) as "HH:MM:SS", or as "HH:MM" without the seconds.
std::string ClockText(std::int64_t ms, bool withSeconds = true);
// The time of day of a day-based date-time as "HH:MM:SS", rounded to the millisecond first.
std::string TimeOfDayText(DateTime moment);
// The time of day of a record's moment as "HH:MM:SS", on the wall clock where it was made.
std::string TimeOfDayText(const WallTime& at);

}  // namespace ormik

/*
 * Reduces moments to local milliseconds, from either the day-based number or a record's UTC time
 * and offset, and prints them as clock text through ClockText, which drops whole days. The day
 * functions build on the same local milliseconds.
 */
#include "DayTime.h"

#include <algorithm>
#include <cmath>

#include "IntegerMath.h"

namespace ormik {

namespace {

void AppendTwo(std::string& out, std::int64_t value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

}  // namespace

std::int64_t DayTimeMs(DateTime moment) {
  return std::llround(moment * static_cast<double>(kMsPerDay));
}

std::int64_t RecordedLocalMs(const WallTime& at) {
  return at.utcMs + std::int64_t{at.utcOffsetS} * 1000;
}

std::int64_t RecordedLocalDay(const WallTime& at) {
  return FloorDiv(RecordedLocalMs(at), kMsPerDay);
}

// With an offset of 10800 s, 79200000 (22:00 UTC) is 01:00 on local day 1, which began at 86400000
// - 10800000 = 75600000.
std::int64_t RecordedDayStartUtcMs(const WallTime& at) {
  return RecordedLocalDay(at) * kMsPerDay - std::int64_t{at.utcOffsetS} * 1000;
}

std::string ClockText(std::int64_t ms, bool withSeconds) {
  // FloorDiv keeps the remainder non-negative: -1000 ms becomes 86399000, shown as 23:59:59.
  const std::int64_t s = (ms - FloorDiv(ms, kMsPerDay) * kMsPerDay) / 1000;
  std::string text;
  text.reserve(8);
  AppendTwo(text, s / 3600);
  text += ':';
  AppendTwo(text, s / 60 % 60);
  if (withSeconds) {
    text += ':';
    AppendTwo(text, s % 60);
  }
  return text;
}

std::string DurationText(double seconds) {
  // For 93789 s the hours are 26, and ClockText's "02:03:09" gives up its first two characters:
  // "26:03:09".
  const auto s = static_cast<std::int64_t>(std::llround(std::max(seconds, 0.0)));
  // The hours whole, then ":mm:ss" as a clock shows them.
  return std::to_string(s / 3600) + ClockText(s * 1000).substr(2);
}

// Before the base day the fraction still counts forward, so -1,25 is 06:00:00 just as 1,25 is.
std::string TimeOfDayText(DateTime moment) {
  return ClockText(DayTimeMs(std::fabs(moment)) % kMsPerDay);
}

std::string TimeOfDayText(const WallTime& at) {
  return ClockText(RecordedLocalMs(at));
}

}  // namespace ormik

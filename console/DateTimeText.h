#pragma once

#include <string>

#include "Clock.h"

namespace ormik {

// The time of day of a day-based date-time as "HH:MM:SS", rounded to the millisecond first.
std::string TimeOfDayText(DateTime moment);

// The span of `seconds` as a day-based real number.
constexpr DateTime SecondsSpan(double seconds) {
  return seconds / 86400.0;
}

}  // namespace ormik

#pragma once

#include <optional>
#include <string>

#include "WallClock.h"

namespace ormik {

// The local time of `at` as ISO 8601 with milliseconds and its UTC offset,
// e.g. "2026-12-15T08:00:05.100+03:00". The same in every locale.
std::string LocalIsoText(const WallTime& at);

// Reads a journal time field ("2026-12-15T08:00:05.100+03:00", milliseconds optional, "Z"
// for UTC) back into the moment it names, keeping its offset; nothing for any other text.
std::optional<WallTime> ParseLocalIsoText(const std::string& text);

// Milliseconds from `from` to `to`.
inline std::int64_t MsBetween(const WallTime& from, const WallTime& to) {
  return to.utcMs - from.utcMs;
}

}  // namespace ormik

#pragma once

#include <optional>
#include <string>

#include "WallClock.h"

namespace ormik {

// Reads a journal time field ("2026-12-15T08:00:05.100+03:00", milliseconds optional) back
// into the moment it names; nothing for any other text.
std::optional<WallTime> ParseLocalIsoText(const std::string& text);

}  // namespace ormik

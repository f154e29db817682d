#pragma once

#include <cstdint>

namespace ormik {

// The quotient rounded towards minus infinity (C++ rounds towards zero), so that moments
// before 1970 or west of Greenwich fall on the right day: FloorDiv(-1, 1000) == -1.
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace ormik

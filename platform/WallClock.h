#pragma once

#include <cstdint>

namespace ormik {

// A moment for records kept beyond the program's run: UTC milliseconds since 1970 and the
// local offset then, so that a record reads the same after a change of time zone or DST.
struct WallTime {
  std::int64_t utcMs = 0;
  std::int32_t utcOffsetS = 0;
};

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual WallTime Now() = 0;
};

}  // namespace ormik

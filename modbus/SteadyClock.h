#pragma once

#include <cstdint>

namespace ormik {

// Milliseconds from any fixed point, never going back (a change of the wall clock or of
// daylight saving time must not make a value look fresh or stale).
class SteadyClock {
 public:
  virtual ~SteadyClock() = default;
  virtual std::int64_t NowMs() = 0;
};

}  // namespace ormik

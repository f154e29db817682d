#pragma once

#include <atomic>

#include "WallClock.h"

namespace ormik::test {

// A wall clock that stands still until moved; Moscow time.
class FakeWallClock : public WallClock {
 public:
  std::atomic<std::int64_t> utcMs{1765774800000};  // 2025-12-15 05:00:00 UTC
  WallTime Now() override { return {utcMs.load(), 3 * 3600}; }
};

}  // namespace ormik::test

#pragma once

#include "WallClock.h"

namespace ormik {

// The system's clock and the local UTC offset at each moment.
class QtWallClock : public WallClock {
 public:
  WallTime Now() override;
};

}  // namespace ormik

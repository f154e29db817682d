#pragma once

#include <QDateTime>

#include "WallClock.h"

namespace ormik {

// The system's wall clock with the local offset of the moment.
class SystemWallClock : public WallClock {
 public:
  WallTime Now() override {
    const QDateTime now = QDateTime::currentDateTime();
    return {now.toMSecsSinceEpoch(), now.offsetFromUtc()};
  }
};

}  // namespace ormik

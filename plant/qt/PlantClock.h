#pragma once

#include <QElapsedTimer>
#include <cstdint>

namespace ormik {

// The overview's own steady clock in milliseconds (how long something has lasted), the same
// for every part of the window.
inline std::int64_t PlantSteadyMs() {
  static const QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock.elapsed();
}

}  // namespace ormik

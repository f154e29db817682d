#include "StateThrottle.h"

namespace ormik {

bool StateThrottle::Changed(StateChange change, std::int64_t nowMs) {
  if (change == StateChange::None) return false;
  if (change == StateChange::Other || !published_ || nowMs - lastMs_ >= minGapMs_) return true;
  pending_ = true;
  return false;
}

bool StateThrottle::Due(std::int64_t nowMs) {
  return pending_ && nowMs - lastMs_ >= minGapMs_;
}

void StateThrottle::Published(std::int64_t nowMs) {
  lastMs_ = nowMs;
  published_ = true;
  pending_ = false;
}

}  // namespace ormik

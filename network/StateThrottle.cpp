/*
 * Decides when to publish but does not record it: after each publish the caller must call
 * Published, which restarts the gap and drops the held-back weight.
 */
#include "StateThrottle.h"

namespace ormik {

bool StateThrottle::Changed(StateChange change, std::int64_t nowMs) {
  if (change == StateChange::None) return false;
  // Published at 1000 with a gap of 500: a weight at 1200 is held and falls due at 1500.
  if (change == StateChange::Other || !published_ || nowMs - lastMs_ >= minGapMs_) return true;
  pending_ = true;
  return false;
}

bool StateThrottle::Due(std::int64_t nowMs) {
  return pending_ && nowMs - lastMs_ >= minGapMs_;
}

std::int64_t StateThrottle::DueInMs(std::int64_t nowMs) const {
  if (!pending_) return -1;
  const std::int64_t left = minGapMs_ - (nowMs - lastMs_);
  return left > 0 ? left : 0;
}

void StateThrottle::Published(std::int64_t nowMs) {
  lastMs_ = nowMs;
  published_ = true;
  pending_ = false;
}

}  // namespace ormik

/*
 * Doubles the wait at each attempt and resets it after a connection that held.
 */
#include "ReconnectBackoff.h"

#include <algorithm>

namespace ormik {

std::int64_t ReconnectBackoff::NextDelayMs() {
  const std::int64_t step = nextMs_;
  nextMs_ = std::min(nextMs_ * 2, kMaxMs);
  // A step of 1000 gives 750 to 1250 ms; the top step gives 22500 to 37500, so a wait may exceed
  // kMaxMs.
  std::uniform_int_distribution<std::int64_t> jitter(step * 3 / 4, step * 5 / 4);
  return jitter(random_);
}

void ReconnectBackoff::Connected(std::int64_t nowMs) {
  connectedAtMs_ = nowMs;
}

void ReconnectBackoff::Disconnected(std::int64_t nowMs) {
  if (connectedAtMs_ >= 0 && nowMs - connectedAtMs_ >= kHeldMs) nextMs_ = kFirstMs;
  connectedAtMs_ = -1;
}

}  // namespace ormik

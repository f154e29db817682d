#include "ReconnectBackoff.h"

#include <algorithm>

namespace ormik {

std::int64_t ReconnectBackoff::NextDelayMs() {
  const std::int64_t delay = nextMs_;
  nextMs_ = std::min(nextMs_ * 2, kMaxMs);
  return delay;
}

}  // namespace ormik

#pragma once

#include <cstdint>

namespace ormik {

// Waits between connection attempts: 1 s, then doubling, at most 30 s; back to 1 s once a
// connection has been made.
class ReconnectBackoff {
 public:
  static constexpr std::int64_t kFirstMs = 1000;
  static constexpr std::int64_t kMaxMs = 30000;

  // The wait before the next attempt; each call lengthens the following one.
  std::int64_t NextDelayMs();
  void Reset() { nextMs_ = kFirstMs; }

 private:
  std::int64_t nextMs_ = kFirstMs;
};

}  // namespace ormik

#pragma once

#include <cstdint>
#include <random>

namespace ormik {

// Waits between connection attempts: 1 s, then doubling, at most 30 s, each wait drawn at
// random between three quarters and five quarters of its step, so that the consoles of a
// plant that lost their broker together do not all come back in the same second. The step
// goes back to 1 s only once a connection has held for kHeldMs: a broker that takes a
// connection and drops it at once is not hammered every second. Time comes from outside.
class ReconnectBackoff {
 public:
  static constexpr std::int64_t kFirstMs = 1000;
  static constexpr std::int64_t kMaxMs = 30000;
  static constexpr std::int64_t kHeldMs = 30000;

  explicit ReconnectBackoff(std::uint32_t seed = std::random_device{}()) : random_(seed) {}

  // The wait before the next attempt; each call lengthens the following one.
  std::int64_t NextDelayMs();
  // The step of the next wait, before the jitter.
  std::int64_t stepMs() const { return nextMs_; }
  void Connected(std::int64_t nowMs);
  void Disconnected(std::int64_t nowMs);

 private:
  std::int64_t nextMs_ = kFirstMs;
  std::int64_t connectedAtMs_ = -1;
  std::minstd_rand random_;
};

}  // namespace ormik

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ormik {

// Gathers received bytes into one burst and releases it once the line has been silent
// for `gapMs`. The operating system hands bytes over in pieces (USB latency timers, UART
// receive time-outs); the console needs each reply whole, so the pieces of one burst are
// joined here. A burst longer than `maxChunk` is released as several chunks.
// Times are plain milliseconds from any monotonic source, so the rules can be checked
// with simulated timestamps.
class FrameAssembler {
 public:
  using Chunk = std::vector<std::uint8_t>;

  FrameAssembler(std::int64_t gapMs, std::size_t maxChunk);

  void Add(const std::uint8_t* data, std::size_t size, std::int64_t nowMs);
  bool HasPending() const { return !pending_.empty(); }
  // The moment the pending burst is complete if nothing more arrives.
  std::int64_t DueAtMs() const { return lastByteMs_ + gapMs_; }
  // The pending burst as chunks once the gap has passed; nothing before that.
  std::vector<Chunk> TakeIfSilent(std::int64_t nowMs);
  void Clear() { pending_.clear(); }

  std::int64_t GapMs() const { return gapMs_; }

 private:
  std::int64_t gapMs_;
  std::size_t maxChunk_;
  std::int64_t lastByteMs_ = 0;
  Chunk pending_;
};

}  // namespace ormik

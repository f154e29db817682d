/*
 * Collects pieces into one buffer, each moving the deadline on, until a call at or after that
 * deadline empties it. No timer runs here: the caller supplies the times and has to ask.
 */
#include "FrameAssembler.h"

#include <algorithm>

namespace ormik {

// A chunk size of 0 would keep the loop in TakeIfSilent from advancing, hence at least 1.
FrameAssembler::FrameAssembler(std::int64_t gapMs, std::size_t maxChunk)
    : gapMs_(gapMs), maxChunk_(std::max<std::size_t>(maxChunk, 1)) {}

void FrameAssembler::Add(const std::uint8_t* data, std::size_t size, std::int64_t nowMs) {
  if (size == 0) return;
  pending_.insert(pending_.end(), data, data + size);
  lastByteMs_ = nowMs;
}

std::vector<FrameAssembler::Chunk> FrameAssembler::TakeIfSilent(std::int64_t nowMs) {
  std::vector<Chunk> chunks;
  if (pending_.empty() || nowMs < DueAtMs()) return chunks;
  // With maxChunk_ 13, 30 pending bytes leave as 13, 13 and 4.
  for (std::size_t at = 0; at < pending_.size(); at += maxChunk_) {
    const std::size_t end = std::min(pending_.size(), at + maxChunk_);
    chunks.emplace_back(pending_.begin() + static_cast<std::ptrdiff_t>(at),
                        pending_.begin() + static_cast<std::ptrdiff_t>(end));
  }
  pending_.clear();
  return chunks;
}

}  // namespace ormik

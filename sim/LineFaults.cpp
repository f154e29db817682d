/*
 * Turns one reply into the timed writes a faulty line would make of it. The faults apply in a
 * fixed order: silence drops the reply, noise replaces it, pacing cuts it into characters, and the
 * split then adds a pause in the middle. Nothing is kept between calls except the state of the
 * caller's random generator.
 */
#include "LineFaults.h"

namespace ormik::sim {

namespace {

std::string Noise(std::size_t avoidLength, std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> length(1, 13);
  std::uniform_int_distribution<int> byte(0, 255);
  std::size_t size = length(random);
  // Keeps the noise from having the reply's own length: 5 becomes 6, and 13 wraps to 1, so the
  // size stays in 1..13.
  if (size == avoidLength) size = size == 13 ? 1 : size + 1;
  std::string noise;
  for (std::size_t i = 0; i < size; ++i) {
    char c = static_cast<char>(byte(random));
    if (i == 0 && c == 'A') c = '?';  // noise must not look like an alarm reply
    noise += c;
  }
  return noise;
}

}  // namespace

std::vector<Burst> ShapeReply(const std::string& reply, const LineFaults& faults,
                              std::mt19937& random) {
  if (faults.silent) return {};
  const std::string bytes = faults.garbage ? Noise(reply.size(), random) : reply;
  std::vector<Burst> bursts;
  if (faults.paced) {
    for (const char c : bytes) bursts.push_back({kCharacterTimeUs, std::string(1, c)});
    bursts.front().delayUs = 0;
  } else {
    bursts.push_back({0, bytes});
  }
  if (faults.splitMs > 0 && !bytes.empty()) {
    // The second half follows after the pause, whatever pacing the first half had.
    const std::size_t half = (bytes.size() + 1) / 2;
    std::vector<Burst> split;
    std::size_t sent = 0;
    for (const Burst& burst : bursts) {
      Burst b = burst;
      if (sent == half) b.delayUs += static_cast<std::int64_t>(faults.splitMs) * 1000;
      // Only an unpaced burst can straddle the middle: 7 bytes give half = 4, so 4 go at once and
      // 3 follow after splitMs.
      if (sent < half && sent + b.bytes.size() > half) {
        const std::size_t first = half - sent;
        split.push_back({b.delayUs, b.bytes.substr(0, first)});
        split.push_back({static_cast<std::int64_t>(faults.splitMs) * 1000, b.bytes.substr(first)});
      } else {
        split.push_back(b);
      }
      sent += burst.bytes.size();
    }
    bursts = split;
  }
  return bursts;
}

}  // namespace ormik::sim

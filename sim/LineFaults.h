#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace ormik::sim {

// Faults of the line between the controller and the console, applied to each reply.
struct LineFaults {
  bool silent = false;   // replies are lost
  int splitMs = 0;       // > 0: a reply goes out in two bursts this far apart
  bool garbage = false;  // a reply is replaced by noise of another length
  bool paced = false;    // bytes go out one by one at the 4800-baud character time
};

// One write to the line, `delayUs` after the previous one (the first after the request).
struct Burst {
  std::int64_t delayUs = 0;
  std::string bytes;
};

// 10 bits per character at 4800 baud.
constexpr std::int64_t kCharacterTimeUs = 2083;

// How `reply` goes out on a line with `faults`.
std::vector<Burst> ShapeReply(const std::string& reply, const LineFaults& faults,
                              std::mt19937& random);

}  // namespace ormik::sim

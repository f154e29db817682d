/*
 * Draws four 32-bit random words and writes each as eight hex digits, lowest four bits first.
 */
#include "StreamId.h"

#include <random>

namespace ormik {

std::string NewStreamId() {
  static const char kHex[] = "0123456789abcdef";
  std::random_device device;
  std::string id;
  id.reserve(32);
  for (int word = 0; word < 4; ++word) {
    std::uint32_t bits = device();
    for (int digit = 0; digit < 8; ++digit, bits >>= 4) id += kHex[bits & 0xF];
  }
  return id;
}

}  // namespace ormik

#include "BatchNumbers.h"

namespace ormik {

namespace {

constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

std::int64_t LocalDayOf(const WallTime& at) {
  return FloorDiv(at.utcMs + at.utcOffsetS * 1000LL, kDayMs);
}

std::int64_t LocalDayStartUtcMs(const WallTime& at) {
  return LocalDayOf(at) * kDayMs - at.utcOffsetS * 1000LL;
}

std::vector<int> NumbersInDay(const std::vector<WallTime>& batches, int before) {
  std::vector<int> numbers;
  numbers.reserve(batches.size());
  int number = before;
  for (std::size_t i = 0; i < batches.size(); ++i) {
    if (i > 0 && LocalDayOf(batches[i]) != LocalDayOf(batches[i - 1])) number = 0;
    numbers.push_back(++number);
  }
  return numbers;
}

}  // namespace ormik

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

int DayNumbering::Next(const WallTime& batch) {
  const std::int64_t day = LocalDayOf(batch);
  if (started_ && day != day_) number_ = 0;
  started_ = true;
  day_ = day;
  return ++number_;
}

std::vector<int> NumbersInDay(const std::vector<WallTime>& batches, int before) {
  std::vector<int> numbers;
  numbers.reserve(batches.size());
  DayNumbering numbering(before);
  for (const WallTime& batch : batches) numbers.push_back(numbering.Next(batch));
  return numbers;
}

}  // namespace ormik

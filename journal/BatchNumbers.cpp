/*
 * Numbers batches by carrying one counter through them in order and restarting it when the
 * recorded local day changes.
 */
#include "BatchNumbers.h"

#include "DayTime.h"

namespace ormik {

int DayNumbering::Next(const WallTime& batch) {
  const std::int64_t day = RecordedLocalDay(batch);
  // The first batch never resets the count: with `before` 4 it gets 5.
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

#pragma once

#include <cstdint>
#include <vector>

#include "DayTime.h"
#include "WallClock.h"

namespace ormik {

// A batch's number within its day, shown next to the journal's own sequence number: the
// day's first batch is 1. The day is the local day where the batch was made (its own UTC
// offset), the day its time is shown in: RecordedLocalDay and RecordedDayStartUtcMs.

// Numbers batches one at a time, oldest first, no batch left out between them.
class DayNumbering {
 public:
  // `before`: how many batches of the first one's day came before it.
  explicit DayNumbering(int before = 0) : number_(before) {}
  int Next(const WallTime& batch);

 private:
  int number_;
  bool started_ = false;
  std::int64_t day_ = 0;
};

// The numbers of `batches` (oldest first, no batch left out between them), given that
// `before` batches of the first one's day came before it.
std::vector<int> NumbersInDay(const std::vector<WallTime>& batches, int before);

}  // namespace ormik

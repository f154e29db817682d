#pragma once

#include <cstdint>
#include <vector>

#include "WallClock.h"

namespace ormik {

// A batch's number within its day, shown next to the journal's own sequence number: the
// day's first batch is 1. The day is the local day where the batch was made (its own UTC
// offset), the day its time is shown in.

// The local day of `at`, counted from 1970-01-01.
std::int64_t LocalDayOf(const WallTime& at);
// The UTC moment the local day of `at` began (in the offset of `at`).
std::int64_t LocalDayStartUtcMs(const WallTime& at);
// The numbers of `batches` (oldest first, no batch left out between them), given that
// `before` batches of the first one's day came before it.
std::vector<int> NumbersInDay(const std::vector<WallTime>& batches, int before);

}  // namespace ormik

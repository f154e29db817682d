#pragma once

#include <cstdint>
#include <vector>

#include "TrendData.h"

namespace ormik {

// A stretch of time at one Доза.
struct DoseLevel {
  std::int64_t fromMs = 0;
  std::int64_t toMs = 0;
  double kg = 0.0;
};

// The Доза over time from the batches (in time order) that know it: each batch's Доза is
// the one its cycle was filled to, from the batch before it (the first from `sinceMs`) to
// the batch; the last one holds on up to `nowMs`. Neighbours at the same Доза merge.
std::vector<DoseLevel> DoseLevels(const std::vector<TrendBatch>& batches, std::int64_t sinceMs,
                                  std::int64_t nowMs);

}  // namespace ormik

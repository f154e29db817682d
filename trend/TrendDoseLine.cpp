/*
 * Turns time-ordered batches into stretches of one dose in a single pass, with `from` marking how
 * far time is already covered.
 */
#include "TrendDoseLine.h"

#include <algorithm>

namespace ormik {

std::vector<DoseLevel> DoseLevels(const std::vector<TrendBatch>& batches, std::int64_t sinceMs,
                                  std::int64_t nowMs) {
  std::vector<DoseLevel> levels;
  std::int64_t from = sinceMs;
  for (const TrendBatch& b : batches) {
    // A batch without a dose leaves `from` alone, so the next one that has a dose covers this
    // cycle too.
    if (!b.hasDose) continue;
    if (b.atMs > from) {
      if (!levels.empty() && levels.back().kg == b.doseKg && levels.back().toMs == from) {
        levels.back().toMs = b.atMs;
      } else {
        levels.push_back({from, b.atMs, b.doseKg});
      }
    }
    from = std::max(from, b.atMs);
  }
  // The last batch's level holds on: it is the Доза shown since.
  if (!levels.empty() && nowMs > from) levels.back().toMs = nowMs;
  return levels;
}

}  // namespace ormik

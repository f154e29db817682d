/*
 * Adds batches to a running order's totals, judges the unflagged ones and tells when the order is
 * complete.
 */
#include "OrderProgress.h"

#include <cmath>

namespace ormik {

OrderBatchCount OrderProgress::Count(double netKg, bool flagged) {
  OrderBatchCount counted;
  counted.number = ++batchesDone_;
  kgDone_ += netKg;
  if (!flagged) {
    counted.verdict = JudgeBatch(netKg, order_.doseKg, toleranceKg());
    if (*counted.verdict == BatchVerdict::In) {
      ++inTolerance_;
    } else {
      ++outOfTolerance_;
    }
  }
  // A flagged batch clears the last verdict instead of leaving the previous one.
  lastVerdict_ = counted.verdict;
  counted.completesOrder = Complete();
  return counted;
}

// Flagged and out-of-tolerance batches count toward the planned number too. For 100 kg with a
// tolerance of 0.05 kg, 99.95 kg is enough.
bool OrderProgress::Complete() const {
  if (order_.batches) return batchesDone_ >= *order_.batches;
  if (!order_.totalKg) return false;
  // In micrograms, as the verdict compares, so that sums of binary fractions do not decide.
  return Micrograms(kgDone_) >= Micrograms(*order_.totalKg - toleranceKg());
}

std::string OrderProgress::NumberText(std::int64_t number) const {
  if (!order_.batches) return std::to_string(number);
  return std::to_string(number) + " из " + std::to_string(*order_.batches);
}

}  // namespace ormik

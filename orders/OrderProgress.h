#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "BatchVerdict.h"
#include "ProductionOrder.h"

namespace ormik {

// What one batch counted toward an order got.
struct OrderBatchCount {
  std::int64_t number = 0;              // 1 for the order's first batch
  std::optional<BatchVerdict> verdict;  // none for a batch flagged after a gap or unobserved
  bool completesOrder = false;
};

// How far a running order has come. Fed the order's batches in the journal's order, the same
// whether they arrive live or are read back after a restart.
class OrderProgress {
 public:
  explicit OrderProgress(ProductionOrder order) : order_(std::move(order)) {}

  // A batch recorded while the order runs. A flagged one (after a gap, unobserved) counts
  // toward the kilograms and keeps its flags, but is not judged: its net may be several
  // batches or a part of one.
  OrderBatchCount Count(double netKg, bool flagged);

  // The planned batches are recorded, or the kilograms reached. With `total_kg`, reached
  // means within one batch's tolerance of it, so that a last batch just under its dose does
  // not ask for one more.
  bool Complete() const;

  const ProductionOrder& order() const { return order_; }
  std::int64_t batchesDone() const { return batchesDone_; }
  double kgDone() const { return kgDone_; }
  std::int64_t inTolerance() const { return inTolerance_; }
  std::int64_t outOfTolerance() const { return outOfTolerance_; }
  std::optional<BatchVerdict> lastVerdict() const { return lastVerdict_; }
  double toleranceKg() const { return order_.tolerance.KgAt(order_.doseKg); }

  // "3 из 10"; "3" when the order is given in kilograms.
  std::string NumberText(std::int64_t number) const;

 private:
  ProductionOrder order_;
  std::int64_t batchesDone_ = 0;
  double kgDone_ = 0.0;
  std::int64_t inTolerance_ = 0;
  std::int64_t outOfTolerance_ = 0;
  std::optional<BatchVerdict> lastVerdict_;
};

}  // namespace ormik

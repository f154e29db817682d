#include "OrderFollow.h"

#include "JournalKinds.h"
#include "OrderRecords.h"

namespace ormik {

const std::vector<std::string>& OrderFollowKinds() {
  static const std::vector<std::string> kinds{kind::kOrderStart, kind::kBatch, kind::kOrderEnd};
  return kinds;
}

void FollowOrder(std::optional<OrderProgress>& running, const JournalRecord& record) {
  if (record.kind == kind::kOrderStart) {
    running.reset();
    if (std::optional<ProductionOrder> order = OrderFromStart(record)) running.emplace(*order);
  } else if (record.kind == kind::kOrderEnd) {
    if (running && running->order().id == record.Text("id")) running.reset();
  } else if (record.kind == kind::kBatch && running) {
    // A stored batch belongs to the order it was stamped with, whatever it was.
    if (BatchOrderId(record) == running->order().id) {
      running->Count(BatchNetKg(record), BatchFlagged(record));
    }
  }
}

double PlannedKg(const ProductionOrder& order) {
  if (order.totalKg) return *order.totalKg;
  return static_cast<double>(order.batches.value_or(0)) * order.doseKg;
}

std::optional<BatchVerdict> BatchVerdictOf(const JournalRecord& batch) {
  return VerdictFromName(batch.Text("verdict"));
}

std::optional<OrderFollower::Read> OrderFollower::Committed() {
  if (reading_) {
    again_ = true;
    return std::nullopt;
  }
  return Next();
}

OrderFollower::Read OrderFollower::Moved() {
  ++file_;
  lastSeq_ = 0;
  running_.reset();
  again_ = false;
  return Next();
}

std::optional<OrderFollower::Read> OrderFollower::Answered(const Read& read,
                                                           const std::optional<Found>& found,
                                                           bool* changed) {
  if (changed) *changed = false;
  if (read.file != file_) return std::nullopt;
  reading_ = false;
  if (found && found->lastSeq >= lastSeq_) {
    if (changed) *changed = !SameProgress(running_, found->running);
    running_ = found->running;
    lastSeq_ = found->lastSeq;
  }
  if (!again_) return std::nullopt;
  again_ = false;
  return Next();
}

OrderFollower::Read OrderFollower::Next() {
  reading_ = true;
  return Read{file_, lastSeq_, running_};
}

bool SameProgress(const std::optional<OrderProgress>& a, const std::optional<OrderProgress>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return a->order().id == b->order().id && a->batchesDone() == b->batchesDone() &&
         Micrograms(a->kgDone()) == Micrograms(b->kgDone()) &&
         a->outOfTolerance() == b->outOfTolerance() && a->inTolerance() == b->inTolerance();
}

}  // namespace ormik

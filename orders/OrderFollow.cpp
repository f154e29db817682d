/*
 * Rebuilds the running order from journal records and keeps a follower in step while the reads run
 * elsewhere. FollowOrder starts or clears the progress itself and passes on to FollowRunning just
 * the records stamped with the running order's id. OrderFollower hands out a Read holding the
 * file, the last sequence number and the progress so far; Answered takes the result back and asks
 * for another if Committed was called meanwhile. Its state has no lock, so its methods must not
 * run at the same time.
 */
#include "OrderFollow.h"

#include <utility>

#include "JournalKinds.h"
#include "OrderRecords.h"

namespace ormik {

const std::vector<std::string>& OrderFollowKinds() {
  return RunningOrderKinds();
}

namespace {

// A record stamped with the running order: a batch counts toward it; the controller's
// answer to its start's Доза is kept; a recipe's Доза write, decision or halt moves its
// sequence.
void FollowRunning(OrderProgress& running, const JournalRecord& record) {
  if (record.kind == kind::kBatch) {
    running.Count(BatchNetKg(record), BatchFlagged(record));
  } else if (record.kind == kind::kOrderDose) {
    OrderDoseAnswer answer = OrderDoseAnswerOf(record);
    running.StartDoseChecked(answer.confirmed, std::move(answer.reason));
  } else if (const std::optional<RecipeDoseWrite> write = DoseWriteOf(record)) {
    running.DoseWritten(write->step, write->kg, write->correction);
  } else if (const std::optional<RecipeStep> step = StepOf(record)) {
    if (record.kind == kind::kRecipeContinue) running.Continued(*step);
    if (record.kind == kind::kRecipeHalt) running.Halted(*step, record.Text("reason"));
    if (record.kind == kind::kRecipeResume) running.Resumed(*step);
  }
}

}  // namespace

void FollowOrder(std::optional<OrderProgress>& running, const JournalRecord& record) {
  if (record.kind == kind::kOrderStart) {
    // Cleared first, so a start record that gives no order leaves none running instead of the
    // previous one.
    running.reset();
    if (std::optional<ProductionOrder> order = OrderFromStart(record)) running.emplace(*order);
  } else if (record.kind == kind::kOrderEnd) {
    if (running && running->order().id == record.Text("id")) running.reset();
  } else if (running && RecordOrderId(record) == running->order().id) {
    // A stored record belongs to the order it was stamped with, whatever it was.
    FollowRunning(*running, record);
  }
}

double PlannedKg(const ProductionOrder& order) {
  if (order.IsRecipe()) {
    double kg = 0.0;
    // Components count from 1. Two of 10 and 5 kg made three times plan 45 kg.
    for (std::int64_t c = 1; c <= ComponentCount(order); ++c) kg += ComponentTargetKg(order, c);
    return kg * static_cast<double>(RecipeRuns(order));
  }
  if (order.totalKg) return *order.totalKg;
  return static_cast<double>(order.batches.value_or(0)) * order.doseKg;
}

std::optional<std::int64_t> PlannedBatches(const ProductionOrder& order) {
  if (order.IsRecipe()) return std::nullopt;
  return order.batches;
}

std::optional<BatchVerdict> BatchVerdictOf(const JournalRecord& batch) {
  return VerdictFromName(batch.Text("verdict"));
}

std::optional<OrderFollower::Read> OrderFollower::Committed() {
  if (reading_) {
    // However many commits come during a read, they lead to one further read.
    again_ = true;
    return std::nullopt;
  }
  return Next();
}

OrderFollower::Read OrderFollower::Moved() {
  // The new number makes answers about the old file mismatch, so the next read can start without
  // waiting for the old one.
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
  // Returns before reading_ is cleared, because that flag now belongs to the new file's read.
  if (read.file != file_) return std::nullopt;
  reading_ = false;
  // An equal number is accepted: the read found no newer records. A failed read keeps the
  // progress, and is followed by another only if a commit came meanwhile or comes later.
  if (found && found->lastSeq >= lastSeq_) {
    // Must be compared before running_ is overwritten.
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
  const auto step = [](const OrderProgress& p) {
    return p.recipe() ? p.recipe()->step : RecipeStep{0, 0};
  };
  const auto halted = [](const OrderProgress& p) {
    // Only whether it is halted counts; a different reason is no change.
    return p.recipe() && !p.recipe()->halt.empty();
  };
  return a->order().id == b->order().id && a->batchesDone() == b->batchesDone() &&
         Micrograms(a->kgDone()) == Micrograms(b->kgDone()) &&
         a->outOfTolerance() == b->outOfTolerance() && a->inTolerance() == b->inTolerance() &&
         step(*a) == step(*b) && halted(*a) == halted(*b) &&
         a->AwaitingDecision() == b->AwaitingDecision();
}

}  // namespace ormik

/*
 * Records come in through Append, wait in held_ while holding_ is set, and otherwise go to Take,
 * which moves the running order's state and passes live records on to next_. Resume replays the
 * stored records through the same Take with `live` off, so that they rebuild running_ without
 * being written twice, and then lets the held ones pass. Take counts and stamps batches itself and
 * hands the rest of an order's sequence to TakeSequence; both close a finished order through
 * EndRunning.
 */
#include "OrderStamp.h"

#include "JournalKinds.h"
#include "OrderFollow.h"
#include "OrderRecords.h"

namespace ormik {

OrderStamp::OrderStamp(JournalSink& next, OrderObserver& observer,
                       const OperatorIdentitySource& identity)
    : next_(next), observer_(observer), identity_(identity) {}

void OrderStamp::Append(JournalRecord record) {
  if (holding_) {
    if (held_.size() < kMaxHeld) {
      held_.push_back(std::move(record));
      return;
    }
    // The journal could not be read back in time: records go on, unstamped, not lost.
    holding_ = false;
    // The queue is emptied before the record that overflowed it goes to Take, so arrival order is
    // kept.
    while (!held_.empty()) {
      next_.Append(std::move(held_.front()));
      held_.pop_front();
    }
  }
  Take(record, true);
}

void OrderStamp::ExpectDoseWrite(const RecipeDoseWrite& write, const std::string& field,
                                 bool asStarter) {
  expected_ = ExpectedWrite{write, field, asStarter};
}

void OrderStamp::Hold() {
  holding_ = true;
}

void OrderStamp::Resume(const std::vector<JournalRecord>& stored) {
  running_.reset();
  storedEnded_.reset();
  for (const JournalRecord& record : stored) {
    JournalRecord copy = record;
    Take(copy, false);
  }
  // Still set only when no order_start followed that order's end among the stored records.
  if (storedEnded_) observer_.OrderEndedBefore(*storedEnded_);
  storedEnded_.reset();
  holding_ = false;
  // The queue is moved to a local and holding_ cleared before the observer is called, so a record
  // appended from a callback goes straight to Take.
  std::deque<JournalRecord> held = std::move(held_);
  held_.clear();
  if (running_) observer_.OrderStarted(*running_);
  // Stopped between its last batch and its end: the end is written now.
  if (running_ && running_->Complete()) EndRunning(OrderEnd::Completed, stored.back().at);
  // Passed after the end written above, so a held batch is not counted toward an order already
  // complete.
  for (JournalRecord& record : held) Take(record, true);
}

// Live records are stamped and passed on; stored ones only move the state, as they did
// when they were live, read as every reader of the journal reads them.
void OrderStamp::Take(JournalRecord& record, bool live) {
  // Done for stored records too: after a restart a starter's Доза write still names whoever
  // started the order.
  if (record.kind == kind::kOrderStart) {
    startedBy_ = record.Text("user");
    startedByName_ = record.Text("full_name");
    expected_.reset();
  }
  if (!live) {
    if (record.kind == kind::kOrderStart) storedEnded_.reset();
    if (record.kind == kind::kOrderEnd && running_ && running_->order().id == record.Text("id")) {
      storedEnded_ = running_;
    }
    FollowOrder(running_, record);
    return;
  }
  if (record.kind == kind::kOrderStart) {
    running_.reset();
    if (std::optional<ProductionOrder> order = OrderFromStart(record)) running_.emplace(*order);
    next_.Append(record);
    if (running_) observer_.OrderStarted(*running_);
    return;
  }
  if (record.kind == kind::kOrderEnd) {
    std::optional<OrderProgress> ended;
    if (running_ && running_->order().id == record.Text("id")) {
      // Taken out before the record is passed on, so running_ is already empty when next_ and the
      // observer are called. An order_end with another id leaves the running order alone and is
      // only passed on.
      ended.swap(running_);
      expected_.reset();
    }
    next_.Append(record);
    if (ended) {
      observer_.OrderEnded(*ended,
                           OrderEndFromName(record.Text("status")).value_or(OrderEnd::Closed));
    }
    return;
  }
  // A plain order sends only its order_dose records this way, a recipe order everything but its
  // batches.
  if (running_ && record.kind != kind::kBatch &&
      (running_->recipe() || record.kind == kind::kOrderDose)) {
    TakeSequence(record);
    return;
  }
  if (record.kind != kind::kBatch || !running_) {
    next_.Append(record);
    return;
  }
  // Counted first, because the stamp carries the result. When the batch completes the order, its
  // order_end follows it into next_ with the batch's own time.
  const OrderBatchCount counted = running_->Count(BatchNetKg(record), BatchFlagged(record));
  StampBatch(record, *running_, counted);
  const WallTime at = record.at;
  next_.Append(record);
  observer_.OrderBatchCounted(*running_, counted, record);
  if (counted.completesOrder) EndRunning(OrderEnd::Completed, at);
}

void OrderStamp::TakeSequence(JournalRecord& record) {
  // Stamped before RecordOrderId is asked below, so that the comparison sees the stamped record.
  // The expectation is spent on the first match; other writes leave it waiting.
  if (expected_ && record.kind == kind::kParamWrite && record.Text("param") == "dose" &&
      record.Text("field") == expected_->field) {
    StampDoseWrite(record, running_->order(), expected_->write);
    if (expected_->asStarter) {
      record.Set("user", startedBy_);
      record.Set("full_name", startedByName_);
    }
    expected_.reset();
  }
  if (RecordOrderId(record) != running_->order().id) {
    next_.Append(record);
    return;
  }
  const WallTime at = record.at;
  FollowOrder(running_, record);
  next_.Append(record);
  observer_.OrderMoved(*running_);
  // "Продолжить" past the last component ends the order.
  if (running_->Complete()) EndRunning(OrderEnd::Completed, at);
}

void OrderStamp::EndRunning(OrderEnd status, const WallTime& at) {
  expected_.reset();
  // Needs a running order: EndRecord reads running_, so the record is built before the swap
  // empties it.
  next_.Append(EndRecord(status, at));
  std::optional<OrderProgress> ended;
  ended.swap(running_);
  observer_.OrderEnded(*ended, status);
}

JournalRecord OrderStamp::EndRecord(OrderEnd status, const WallTime& at) const {
  JournalRecord end;
  end.at = at;
  end.kind = kind::kOrderEnd;
  end.fields = OrderEndFields(*running_, status);
  // The end names the operator current at this moment, who may not be the one who started the
  // order.
  OperatorIdentity who = identity_.Current();
  end.fields.push_back({"user", std::move(who.login)});
  end.fields.push_back({"full_name", std::move(who.fullName)});
  return end;
}

}  // namespace ormik

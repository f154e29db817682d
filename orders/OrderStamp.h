#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "JournalSink.h"
#include "OperatorIdentity.h"
#include "OrderProgress.h"
#include "OrderResult.h"

namespace ormik {

// Told what the running order came to, on the thread that appends records.
class OrderObserver {
 public:
  virtual ~OrderObserver() = default;
  virtual void OrderStarted(const OrderProgress& progress) = 0;
  // A batch counted toward the running order (its record already stamped and passed on).
  virtual void OrderBatchCounted(const OrderProgress& progress, const OrderBatchCount& counted,
                                 const JournalRecord& batch) = 0;
  virtual void OrderEnded(const OrderProgress& progress, OrderEnd status) = 0;
  // The order moved otherwise: the controller answered its start's Доза; a recipe order's
  // sequence: a Доза written for it, a decision, a halt.
  virtual void OrderMoved(const OrderProgress& /*progress*/) {}
  // At a restart: the journal's last order had ended before, its result possibly not
  // written yet (a kill between the end and the result).
  virtual void OrderEndedBefore(const OrderProgress& progress) = 0;
};

// Stands between the journal's rules and its writer. An order runs from the order_start
// record that passes through it to the order_end one, so that which batches belong to an
// order is decided by the records' own order, never by when a click came. Each batch
// passing while an order runs is stamped with it and judged; the batch that completes the
// order is followed by its order_end.
//
// After a restart the running order is read back from the journal: until Resume() is given
// the stored records, records are held (at most kMaxHeld, then passed on unstamped, rather
// than be lost or grow without bound).
class OrderStamp : public JournalSink {
 public:
  static constexpr std::size_t kMaxHeld = 10000;

  OrderStamp(JournalSink& next, OrderObserver& observer, const OperatorIdentitySource& identity);

  void Append(JournalRecord record) override;

  // Holds what comes until Resume().
  void Hold();
  // `stored`: the journal's records from the last order_start on (or all of them), oldest
  // first. The order they leave running is taken up, then the held records pass.
  void Resume(const std::vector<JournalRecord>& stored);

  const std::optional<OrderProgress>& running() const { return running_; }

  // The console was handed the running recipe order's Доза `write` as the five digits
  // `field`: the param_write record of Доза with that field that comes next is stamped as
  // that write, and moves the sequence. `asStarter`: the write is the sequence's own, and
  // names the operator who started the order (a correction or a write after a resume names
  // whoever asked for it).
  void ExpectDoseWrite(const RecipeDoseWrite& write, const std::string& field, bool asStarter);
  // The write will not come (its request was replaced, the order ended).
  void DropDoseWrite() { expected_.reset(); }

 private:
  struct ExpectedWrite {
    RecipeDoseWrite write;
    std::string field;
    bool asStarter = false;
  };

  void Take(JournalRecord& record, bool live);
  // A live record of a recipe order's sequence, or the answer to a plain order's start
  // Доза: stamped when it is the expected Доза write, passed on, and followed.
  void TakeSequence(JournalRecord& record);
  JournalRecord EndRecord(OrderEnd status, const WallTime& at) const;
  void EndRunning(OrderEnd status, const WallTime& at);

  JournalSink& next_;
  OrderObserver& observer_;
  const OperatorIdentitySource& identity_;
  std::optional<OrderProgress> running_;
  std::optional<OrderProgress> storedEnded_;  // the last order ended among stored records
  // Who started the running order (its order_start's user and full_name).
  std::string startedBy_;
  std::string startedByName_;
  std::optional<ExpectedWrite> expected_;
  bool holding_ = false;
  std::deque<JournalRecord> held_;
};

}  // namespace ormik

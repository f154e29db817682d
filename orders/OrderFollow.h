#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "JournalRecord.h"
#include "OrderProgress.h"

namespace ormik {

// The running order as the journal's stored records leave it, for those who only read the
// journal (the publishers): the same reading of order_start, stamped batch, order_end and a
// recipe's sequence records as the console's own when it takes a running order up after a
// restart.

// The kinds of record that move the running order.
const std::vector<std::string>& OrderFollowKinds();

// `record`, read in the journal's order, moves `running`: an order_start starts its order
// (none when the record is no whole order), a batch stamped with the running order counts
// toward it, the running order's order_end ends it. Other records change nothing.
void FollowOrder(std::optional<OrderProgress>& running, const JournalRecord& record);

// The kilograms an order plans: its `total_kg`, or its batches at its dose; a recipe
// order's components' doses, times how many times it is made.
double PlannedKg(const ProductionOrder& order);
// The batches an order plans: its `batches`; none for an order in kilograms, and for a
// recipe order (its corrections are batches too).
std::optional<std::int64_t> PlannedBatches(const ProductionOrder& order);

// The verdict a batch record was stamped with; none for a batch outside an order, or one
// flagged after a gap or unobserved.
std::optional<BatchVerdict> BatchVerdictOf(const JournalRecord& batch);

// Follows the running order through the records the journal commits to its file, by reads
// that run elsewhere (off the thread that polls), one at a time. Each read is given the
// order as the records before it left it and answers with the order its records leave; a
// commit while a read runs asks for one more when it ends. A move to another file (a port
// switch) starts over, and an answer about the file left behind is dropped.
class OrderFollower {
 public:
  struct Read {
    std::uint64_t file = 0;                // which file: answers about another one are dropped
    std::int64_t afterSeq = 0;             // the records after it
    std::optional<OrderProgress> running;  // as the records up to afterSeq left it
  };
  struct Found {
    std::optional<OrderProgress> running;
    std::int64_t lastSeq = 0;  // the last record read, of any kind; afterSeq when none
  };

  // Records were committed (or the journal opened): the read to run now, if any.
  std::optional<Read> Committed();
  // The journal moved to another file: the read to run now, from its first record.
  Read Moved();
  // The answer to `read` (none when the file could not be read); the read to run next, if
  // commits came meanwhile. True in `changed` when the running order is not what it was.
  std::optional<Read> Answered(const Read& read, const std::optional<Found>& found,
                               bool* changed = nullptr);

  const std::optional<OrderProgress>& running() const { return running_; }

 private:
  Read Next();

  std::uint64_t file_ = 0;
  std::int64_t lastSeq_ = 0;
  std::optional<OrderProgress> running_;
  bool reading_ = false;
  bool again_ = false;
};

// Whether two snapshots of the running order read the same to an outsider.
bool SameProgress(const std::optional<OrderProgress>& a, const std::optional<OrderProgress>& b);

}  // namespace ormik

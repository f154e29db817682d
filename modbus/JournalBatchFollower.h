#pragma once

#include <cstdint>
#include <optional>

#include "BatchVerdict.h"

namespace ormik {

// The journal's batch records: how many, and the last one's net weight and verdict.
struct JournalBatches {
  std::uint32_t count = 0;
  std::optional<double> lastNetKg;
  std::optional<BatchVerdict> lastVerdict;  // none outside an order, or for a flagged batch
};

// Follows the batch records the journal commits to its file, by reads that run elsewhere
// (off the thread that polls): one at a time, each taking the records after the last one
// read, so a large file is read whole once and then only as it grows. A commit while a
// read runs asks for one more read when it ends; a move to another file (a port switch)
// starts over from its first record, and an answer about the file left behind is dropped.
class JournalBatchFollower {
 public:
  // A read to run: the batch records after `afterSeq` in the file followed now.
  struct Read {
    std::uint64_t file = 0;  // which file: answers about another one are dropped
    std::int64_t afterSeq = 0;
  };
  // What a read found after its `afterSeq`.
  struct Found {
    JournalBatches batches;
    std::int64_t lastSeq = 0;  // the last record of any kind; afterSeq when there is none
  };

  // Records were committed (or the journal opened): the read to run now, if any.
  std::optional<Read> Committed();
  // The journal moved to another file: the read to run now, from its first record.
  Read Moved();
  // The answer to `read` (none when the file could not be read); the read to run next, if
  // commits came meanwhile.
  std::optional<Read> Answered(const Read& read, const std::optional<Found>& found);

  // The batches counted so far in the file followed.
  const JournalBatches& batches() const { return batches_; }

 private:
  std::optional<Read> Next();

  std::uint64_t file_ = 0;
  std::int64_t lastSeq_ = 0;
  JournalBatches batches_;
  bool reading_ = false;
  bool again_ = false;  // a commit came while a read ran
};

}  // namespace ormik

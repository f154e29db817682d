/*
 * Keeps at most one read of the followed file outstanding: Committed starts it or sets again_, and
 * Answered adds up what it found and starts the follow-up.
 */
#include "JournalBatchFollower.h"

namespace ormik {

std::optional<JournalBatchFollower::Read> JournalBatchFollower::Committed() {
  if (reading_) {
    again_ = true;
    return std::nullopt;
  }
  return Next();
}

JournalBatchFollower::Read JournalBatchFollower::Moved() {
  ++file_;
  lastSeq_ = 0;
  batches_ = {};
  again_ = false;
  return *Next();
}

std::optional<JournalBatchFollower::Read> JournalBatchFollower::Answered(
    const Read& read, const std::optional<Found>& found) {
  // Leaves reading_ alone: it now belongs to the read Moved started on the new file.
  if (read.file != file_) return std::nullopt;
  reading_ = false;
  // A failed read leaves lastSeq_ as it was, so the next read covers the same records.
  if (found && found->lastSeq >= lastSeq_) {
    batches_.count += found->batches.count;
    if (found->batches.lastNetKg) batches_.lastNetKg = found->batches.lastNetKg;
    // The newest batch's verdict, when the read found one; a batch without one clears it.
    if (found->batches.count > 0) batches_.lastVerdict = found->batches.lastVerdict;
    lastSeq_ = found->lastSeq;
  }
  if (!again_) return std::nullopt;
  again_ = false;
  return Next();
}

std::optional<JournalBatchFollower::Read> JournalBatchFollower::Next() {
  reading_ = true;
  return Read{file_, lastSeq_};
}

}  // namespace ormik

/*
 * Queues journal records until the sums arrive or are given up, then forwards them in arrival
 * order. The identity stays set, so later program_start records are stamped too.
 */
#include "SoftwareStamp.h"

#include <utility>

#include "JournalKinds.h"

namespace ormik {

void SoftwareStamp::Append(JournalRecord record) {
  if (!holding_) {
    Pass(std::move(record));
    return;
  }
  if (held_.size() >= kMaxHeld) {
    Pass(std::move(held_.front()));
    held_.pop_front();
  }
  held_.push_back(std::move(record));
}

void SoftwareStamp::Known(const SoftwareIdentity& identity) {
  identity_ = identity;
  Release();
}

void SoftwareStamp::Release() {
  holding_ = false;
  // The loop walks a local queue, so an Append reached from next_ cannot change it.
  std::deque<JournalRecord> held;
  held.swap(held_);
  for (JournalRecord& record : held) Pass(std::move(record));
}

void SoftwareStamp::Pass(JournalRecord record) {
  if (identity_ && record.kind == kind::kProgramStart) {
    // After the journal's file, where the list of program_start's fields puts them.
    std::string after = "journal";
    // Moving `after` along keeps the sums in Fields() order.
    for (JournalField& sum : identity_->Fields()) {
      record.SetAfter(after, sum.key, std::move(sum.value));
      after = sum.key;
    }
  }
  next_.Append(std::move(record));
}

}  // namespace ormik

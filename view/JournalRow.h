#pragma once

#include <utility>

#include "JournalRecord.h"

namespace ormik {

// One stored record as a journal tab holds it.
struct JournalRow : JournalRecord {
  JournalRow() = default;
  explicit JournalRow(JournalRecord record) : JournalRecord(std::move(record)) {}

  int numberInDay = 0;  // a batch's number within its local day, as the tab shows it
};

}  // namespace ormik

#pragma once

#include <QString>
#include <cstddef>

#include "JournalStorage.h"

namespace ormik {

// What the journal is doing, as the operator is told it.
enum class JournalState {
  Ok,           // records reach the disk
  CannotOpen,   // the file cannot be opened: records wait in memory
  CannotWrite,  // the file cannot be written: records wait in memory
  Busy,         // another console keeps this journal: this one runs without
  Off,          // no journal (--no-journal), or stopped
};

// One line in plain Russian: what is wrong, with which file, and how many records wait.
QString JournalStateText(JournalState state, const JournalFault& fault, const QString& path,
                         std::size_t waiting);

// What the window and the export say of `count` records whose kind or time is stored in
// another class than the writer's.
QString MisstoredRecordsText(std::int64_t count);

// The notice given once when a damaged journal was moved aside.
QString JournalSetAsideText(const QString& path, const QString& reason, const QString& aside);

}  // namespace ormik

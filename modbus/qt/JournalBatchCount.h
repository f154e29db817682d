#pragma once

#include <QString>

#include "ScaleRegisters.h"

namespace ormik {

// Counts the journal's batch records up to `seqBefore` and reads the last one's net weight,
// on a connection of its own, read-only. Slow on a large file's first read: call it off
// the GUI thread. None when the file cannot be read.
std::optional<JournalBatches> CountJournalBatches(const QString& path, qint64 seqBefore);

}  // namespace ormik

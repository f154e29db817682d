#pragma once

#include <QString>
#include <optional>

#include "JournalBatchFollower.h"

namespace ormik {

// Counts the journal's batch records after `afterSeq` and reads the last one's net weight
// and the file's last seq, through a journal reader of its own (read-only): it sees only what the
// writer has committed. Slow on a large file's first read: call it off the GUI thread.
// None when the file cannot be read.
std::optional<JournalBatchFollower::Found> CountJournalBatches(const QString& path,
                                                               qint64 afterSeq);

}  // namespace ormik

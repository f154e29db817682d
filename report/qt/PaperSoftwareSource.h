#pragma once

#include <cstdint>
#include <optional>

#include "JournalReader.h"
#include "PaperSoftware.h"

namespace ormik {

// The software and the event counter of a paper covering records firstSeq..lastSeq (the
// last start at or before firstSeq and those up to lastSeq; the counter after lastSeq).
// Nothing, with the reason in journal.error(), when the journal cannot be read.
std::optional<PaperSoftware> LoadPaperSoftware(JournalReader& journal, std::int64_t firstSeq,
                                               std::int64_t lastSeq);

}  // namespace ormik

#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "JournalChain.h"

namespace ormik {

struct ChainCheck {
  enum class Outcome { Intact, Broken, Unreadable } outcome = Outcome::Unreadable;
  ChainVerdict verdict;
  // What a person reads: the verdict's sentence, or why the file could not be read.
  QString text;
};

// Walks the chain of the journal at `path` on a read-only connection of its own (a running
// console may keep writing meanwhile: the walk sees the records committed when it began),
// and checks the anchor when one is given.
ChainCheck CheckJournalChain(const QString& path, const std::optional<ChainAnchor>& anchor);

}  // namespace ormik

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
// and checks the anchor when one is given. `watcher`, when given, sees every record while
// the chain holds, and a problem it finds breaks the check.
ChainCheck CheckJournalChain(const QString& path, const std::optional<ChainAnchor>& anchor,
                             ChainRowWatcher* watcher = nullptr);

}  // namespace ormik

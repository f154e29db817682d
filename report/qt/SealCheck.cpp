/*
 * Checks the journal's chain against a report's seal and writes the outcome back into that seal.
 */
#include "SealCheck.h"

#include <optional>

#include "JournalChainCheck.h"

namespace ormik {

void CheckSeal(const QString& journalPath, ReportSeal& seal) {
  std::optional<ChainAnchor> anchor;
  // Without a last hash there is nothing to compare, so the chain is checked with no anchor.
  if (!seal.lastHash.empty()) anchor = ChainAnchor{seal.lastSeq, seal.lastHash, {}};
  const ChainCheck check = CheckJournalChain(journalPath, anchor);
  seal.verified = check.outcome == ChainCheck::Outcome::Intact;
  seal.verdict =
      check.outcome == ChainCheck::Outcome::Intact ? std::string("цела") : check.text.toStdString();
}

}  // namespace ormik

/*
 * Checks the journal's hash chain, against an anchor when one was given and parsed, and turns the
 * outcome into output and exit status. The intact verdict goes to stdout; every other outcome goes
 * to stderr with status 1.
 */
#include "VerifyCommand.h"

#include <cstdio>

#include "JournalChainCheck.h"
#include "JournalPath.h"

namespace ormik {

int RunVerify(const ConsoleOptions& options, const VerifyOptions& verifyOptions) {
  const QString journal = options.journalPath.empty()
                              ? DefaultJournalPath(QString::fromStdString(options.port))
                              : QString::fromStdString(options.journalPath);
  std::optional<ChainAnchor> anchor;
  if (!verifyOptions.head.empty()) {
    ChainAnchor parsed;
    if (ParseChainAnchor(verifyOptions.head, parsed)) anchor = parsed;
  }
  const ChainCheck check = CheckJournalChain(journal, anchor);
  if (check.outcome == ChainCheck::Outcome::Intact) {
    std::printf("%s\n", check.text.toLocal8Bit().constData());
    return 0;
  }
  // Only a broken chain gets the prefix, so other failures are not mistaken for a damaged journal.
  const QString text = check.outcome == ChainCheck::Outcome::Broken
                           ? QStringLiteral("цепочка нарушена: %1").arg(check.text)
                           : check.text;
  std::fprintf(stderr, "ormik-console: %s\n", text.toLocal8Bit().constData());
  return 1;
}

}  // namespace ormik

#pragma once

#include <QString>
#include <cstdio>

#include "CommandLine.h"
#include "JournalPath.h"

namespace ormik {

// What the subcommands that run without a window share: the journal they read (--journal, or
// the port's own) and how they say they failed.

inline QString CommandJournalPath(const ConsoleOptions& options) {
  return options.journalPath.empty() ? DefaultJournalPath(QString::fromStdString(options.port))
                                     : QString::fromStdString(options.journalPath);
}

// Says `message` on standard error and gives the exit status of a failed run.
inline int CommandFailed(const QString& message) {
  std::fprintf(stderr, "ormik-console: %s\n", message.toLocal8Bit().constData());
  return 1;
}

}  // namespace ormik

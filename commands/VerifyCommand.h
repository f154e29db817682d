#pragma once

#include "CommandLine.h"

namespace ormik {

// ormik-console --verify-journal: walks the journal's hash chain and prints the verdict.
// Returns 0 when the chain is intact (and the anchor holds), 1 when it is broken or the
// journal cannot be read. Needs only a QCoreApplication: no display, no port.
int RunVerify(const ConsoleOptions& options, const VerifyOptions& verifyOptions);

}  // namespace ormik

#pragma once

#include "CommandLine.h"

namespace ormik {

// ormik-console --export: writes the CSV and returns the exit status (0, or 1 when the
// journal is missing, is not one, or the output cannot be written, with the reason on
// stderr). Needs only a QCoreApplication: no display, no port.
int RunExport(const ConsoleOptions& options, const ExportOptions& exportOptions);

}  // namespace ormik

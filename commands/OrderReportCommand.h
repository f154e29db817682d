#pragma once

#include "CommandLine.h"

namespace ormik {

// ormik-console --report-order ID --pdf FILE: writes the report of order ID and returns the
// exit status (0, or 1 when the journal is missing or is not one, has no order ID, or the
// file cannot be written, with the reason on stderr). Needs a QGuiApplication (the offscreen
// platform does), no window and no port.
int RunOrderReport(const ConsoleOptions& options, const OrderReportOptions& reportOptions);

}  // namespace ormik

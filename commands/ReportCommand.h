#pragma once

#include "CommandLine.h"

namespace ormik {

// ormik-console --report: writes the shift report of the period as PDF and returns the exit
// status (0, or 1 when the journal is missing or is not one, or the file cannot be
// written, with the reason on stderr). Needs a QGuiApplication (the offscreen platform
// does), no window and no port.
int RunReport(const ConsoleOptions& options, const ReportOptions& reportOptions);

// Before the application is made: without a display, --report draws on the offscreen
// platform.
void ChooseReportPlatform();

}  // namespace ormik

#pragma once

#include "PlantCommandLine.h"

namespace ormik {

// ormik-plant --report: reads the plant report of the days from the plant database and
// writes it as PDF and/or CSV; returns the exit status (0, or 1 with the reason on stderr
// when the database cannot be read or a file cannot be written). Needs a QGuiApplication
// (the offscreen platform does), no window.
int RunPlantReport(const PlantOptions& options, const PlantReportOptions& report);

}  // namespace ormik

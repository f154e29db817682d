#pragma once

#include <QString>

#include "JournalFile.h"
#include "ShiftReport.h"

namespace ormik {

// Reads what the report of [fromMs, toMs) needs from the journal and sums it up.
ShiftReport LoadShiftReport(JournalFile& journal, qint64 fromMs, qint64 toMs, qint64 nowMs);

// The scale's name for the report's heading, from the journal's file name
// ("journal-ttyUSB0.sqlite": "ОРМИК, ttyUSB0").
QString ScaleNameOf(const QString& journalPath);

}  // namespace ormik

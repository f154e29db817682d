#pragma once

#include <QString>

#include "JournalFile.h"
#include "ShiftReport.h"

namespace ormik {

// Reads what the report of [fromMs, toMs) needs from the journal and sums it up, and seals
// it with the hash of the period's last record after walking the journal's chain.
ShiftReport LoadShiftReport(JournalFile& journal, qint64 fromMs, qint64 toMs, qint64 nowMs);

// The hash of the last record in [fromMs, toMs) and the chain's verdict.
ReportSeal LoadReportSeal(const QString& journalPath, qint64 fromMs, qint64 toMs);

// The scale's name for the report's heading, from the journal's file name
// ("journal-ttyUSB0.sqlite": "ОРМИК, ttyUSB0").
QString ScaleNameOf(const QString& journalPath);

}  // namespace ormik

#pragma once

#include <QString>

#include "JournalFile.h"
#include "ShiftReport.h"

namespace ormik {

// Reads what the report of [fromMs, toMs) needs from the journal and sums it up.
ShiftReport LoadShiftReport(JournalFile& journal, qint64 fromMs, qint64 toMs, qint64 nowMs);

// The scale's name for the report's heading: the `scale-name` setting when there is one;
// else the device's base name, from the journal's default file name when it has it
// ("journal-ttyUSB0.sqlite": "ОРМИК, ttyUSB0"), else from `port` ("/dev/ttyUSB0").
QString ScaleName(const QString& setting, const QString& port, const QString& journalPath);

}  // namespace ormik

#pragma once

#include <QString>
#include <optional>

#include "JournalReader.h"
#include "ShiftReport.h"

namespace ormik {

// Reads what the report of [fromMs, toMs) needs from the journal and sums it up: the
// period's batches and actions, and the episode records from a week before the period to a
// week after it (an episode is recorded when it ends). Nothing, with the reason in
// journal.error(), when the journal cannot be read. Sealed with the hash of the period's
// last record after walking the journal's chain (LoadReportSeal). Runs on any thread, with a reader
// of that thread.
std::optional<ShiftReport> LoadShiftReport(JournalReader& journal, qint64 fromMs, qint64 toMs,
                                           qint64 nowMs);

// The hash of the last record in [fromMs, toMs) and the chain's verdict; nothing, with the
// reason in journal.error(), when the journal cannot be read.
std::optional<ReportSeal> LoadReportSeal(JournalReader& journal, qint64 fromMs, qint64 toMs);

// The scale's name for the report's heading: the `scale-name` setting when there is one;
// else the device's base name, from the journal's default file name when it has it
// ("journal-ttyUSB0.sqlite": "ОРМИК, ttyUSB0"), else from `port` ("/dev/ttyUSB0").
QString ScaleName(const QString& setting, const QString& port, const QString& journalPath);

}  // namespace ormik

#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PlantDbAccess.h"
#include "RecordAsStored.h"

namespace ormik {

// A scale's journal as the plant database holds it, copied record for record (seq, time,
// kind, the fields' text byte for byte, hash) into a file of the journal's own kind in a
// folder of the overview's: the console's tabs, their filters, the CSV export, the shift
// report and the batch ticket then read it as they read a scale's own journal, on the GUI
// thread as they do, while every read of the database runs on a worker. The copy is
// brought up by appending what the database added since.

// The copy's file for a stream, in `folder`.
QString MirrorPathFor(const QString& folder, const std::string& stream);

// Makes the copy (the journal's tables, the stream's id) when it is not there yet, and
// appends `records` (oldest first, after its last) in one transaction; false with the
// reason in `error`.
bool AppendToMirror(const QString& path, const std::string& stream,
                    const std::vector<RecordAsStored>& records, QString* error);
// The copy's last seq; 0 when it is not there or holds none.
std::optional<std::int64_t> MirrorLastSeq(const QString& path, QString* error);

// What bringing a copy up did.
struct MirrorCopy {
  bool ok = false;
  bool cancelled = false;
  QString error;
  std::int64_t added = 0;    // records appended
  std::int64_t lastSeq = 0;  // the copy's last record now
  std::int64_t headSeq = 0;  // the database's last record of the stream
};

// Copies into `path` what the database holds of `stream` after the copy's last record, a
// page at a time (one statement and one transaction each), with a connection of its own
// and every wait bounded. `progress(copied, total)` after each page returns false to stop
// (what was copied stays). Runs on a worker.
MirrorCopy CopyStreamToMirror(const PlantDbAccess& access, const std::string& stream,
                              const QString& path,
                              const std::function<bool(std::int64_t, std::int64_t)>& progress);

}  // namespace ormik

#pragma once

#include <QDate>
#include <QIODevice>
#include <QString>
#include <functional>
#include <optional>

namespace ormik {

// What to export: batches; alarm episodes; operator actions, link changes and the
// program's start and stop; or every record.
enum class ExportKind { Batches, Alarms, Actions, All };

std::optional<ExportKind> ExportKindFromName(const QString& name);

struct ExportRequest {
  ExportKind kind = ExportKind::All;
  QDate from;  // both local days inclusive
  QDate to;
};

struct ExportResult {
  bool ok = false;
  QString error;  // for the operator: no such journal, not a journal, ...
  int rows = 0;   // lines written below the header
  // Records in the journal whose kind or time is stored in another class than the
  // writer's: the export cannot place them and says how many it left out.
  std::int64_t misstored = 0;
};

// Told now and then how much of the export is done (0 to 1); returns false to stop it.
using ExportProgress = std::function<bool(double done)>;

// Writes the records of the journal at `journalPath` in the request's days to `out` as
// CSV for a Russian Excel (see CsvText), with a Russian header row: a tab's export holds
// exactly the kinds the tab shows (JournalKinds), in the journal's own words (RecordText).
// Reads through a JournalReader of its own and changes nothing in the file: a running
// console may go on writing meanwhile. Runs on any thread; a long export belongs on a
// worker. Stopped by `progress`, it fails with the error "экспорт прерван".
ExportResult ExportJournal(const QString& journalPath, const ExportRequest& request, QIODevice& out,
                           const ExportProgress& progress = {});

}  // namespace ormik

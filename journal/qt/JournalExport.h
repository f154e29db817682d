#pragma once

#include <QDate>
#include <QIODevice>
#include <QString>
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
};

// Writes the records of the journal at `journalPath` in the request's days to `out` as
// CSV for a Russian Excel (see CsvText), with a Russian header row. Opens the file read
// only and changes nothing in it: a running console may go on writing meanwhile.
ExportResult ExportJournal(const QString& journalPath, const ExportRequest& request,
                           QIODevice& out);

}  // namespace ormik

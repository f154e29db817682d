/*
 * Turns the parsed export options into a request and writes the journal's records to standard
 * output or to a named file. Both branches run the same ExportJournal call and give the warning
 * before looking at the result, so misplaced records are reported even when the export itself then
 * fails.
 */
#include "ExportCommand.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>

#include "CommandJournal.h"
#include "JournalExport.h"
#include "JournalStateText.h"

namespace ormik {

namespace {

// Records the export could not place are never left out unseen.
void WarnOfMisstored(const ExportResult& result) {
  if (result.misstored == 0) return;
  std::fprintf(stderr, "ormik-console: %s\n",
               MisstoredRecordsText(result.misstored).toLocal8Bit().constData());
}

QDate ToDate(const CalendarDay& day) {
  return QDate(day.year, day.month, day.day);
}

}  // namespace

int RunExport(const ConsoleOptions& options, const ExportOptions& exportOptions) {
  const QString journal = CommandJournalPath(options);
  ExportRequest request;
  // A kind name that is not recognised exports everything instead of failing.
  request.kind =
      ExportKindFromName(QString::fromStdString(exportOptions.kind)).value_or(ExportKind::All);
  request.from = ToDate(exportOptions.from);
  request.to = ToDate(exportOptions.to);

  if (exportOptions.outPath.empty()) {
    // A QFile opened on a FILE* only flushes it when closed, so stdout itself stays open after
    // this block.
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly)) return CommandFailed(QStringLiteral("нет вывода"));
    const ExportResult result = ExportJournal(journal, request, out);
    WarnOfMisstored(result);
    return result.ok ? 0 : CommandFailed(result.error);
  }
  // Written beside and put in place at the end: a failed export leaves no half file.
  QSaveFile out(QString::fromStdString(exportOptions.outPath));
  if (!out.open(QIODevice::WriteOnly)) {
    return CommandFailed(
        QStringLiteral("файл %1 не создаётся: %2").arg(out.fileName(), out.errorString()));
  }
  const ExportResult result = ExportJournal(journal, request, out);
  WarnOfMisstored(result);
  if (!result.ok) {
    out.cancelWriting();
    return CommandFailed(result.error);
  }
  // The target file is replaced only here, so success cannot be returned before commit() has
  // succeeded.
  if (!out.commit()) {
    return CommandFailed(
        QStringLiteral("файл %1 не записан: %2").arg(out.fileName(), out.errorString()));
  }
  return 0;
}

}  // namespace ormik

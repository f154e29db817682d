/*
 * Makes the PDF report of one order: the journal is opened for reading, the order is loaded by its
 * id, a heading is built, and the laid-out lines go to the PDF writer. Loading and writing share
 * one error string, and either failure ends the run with that reason.
 */
#include "OrderReportCommand.h"

#include <QDateTime>
#include <cstdio>

#include "CommandJournal.h"
#include "OrderReportLines.h"
#include "OrderReportSource.h"
#include "PaperPrinter.h"
#include "ShiftReportPrinter.h"
#include "ShiftReportSource.h"

namespace ormik {

int RunOrderReport(const ConsoleOptions& options, const OrderReportOptions& reportOptions) {
  const QString path = CommandJournalPath(options);
  JournalReader journal(path, "report");
  QString error;
  // Read once, so the time in the heading is the same moment the report was loaded for.
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  const std::optional<OrderReport> report = LoadOrderReport(journal, reportOptions.id, now, &error);
  if (!report) return CommandFailed(error);
  const OrderReportHeading heading{ScaleName(QString::fromStdString(options.scaleName),
                                             QString::fromStdString(options.port), path)
                                       .toStdString(),
                                   ReportTimeText(now).toStdString()};
  if (!WritePaperPdf(OrderReportLines(*report, heading),
                     QString::fromStdString(reportOptions.pdfPath), &error)) {
    return CommandFailed(error);
  }
  return 0;
}

}  // namespace ormik

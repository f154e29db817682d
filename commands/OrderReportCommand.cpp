#include "OrderReportCommand.h"

#include <QDateTime>
#include <cstdio>

#include "JournalPath.h"
#include "OrderReportLines.h"
#include "OrderReportSource.h"
#include "PaperPrinter.h"
#include "ShiftReportPrinter.h"
#include "ShiftReportSource.h"

namespace ormik {

namespace {

int Fail(const QString& message) {
  std::fprintf(stderr, "ormik-console: %s\n", message.toLocal8Bit().constData());
  return 1;
}

}  // namespace

int RunOrderReport(const ConsoleOptions& options, const OrderReportOptions& reportOptions) {
  const QString path = options.journalPath.empty()
                           ? DefaultJournalPath(QString::fromStdString(options.port))
                           : QString::fromStdString(options.journalPath);
  JournalReader journal(path, "report");
  QString error;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  const std::optional<OrderReport> report = LoadOrderReport(journal, reportOptions.id, now, &error);
  if (!report) return Fail(error);
  const OrderReportHeading heading{ScaleName(QString::fromStdString(options.scaleName),
                                             QString::fromStdString(options.port), path)
                                       .toStdString(),
                                   ReportTimeText(now).toStdString()};
  if (!WritePaperPdf(OrderReportLines(*report, heading),
                     QString::fromStdString(reportOptions.pdfPath), &error)) {
    return Fail(error);
  }
  return 0;
}

}  // namespace ormik

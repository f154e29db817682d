#include "TicketCommand.h"

#include <QDateTime>
#include <cstdio>

#include "BatchTicketSource.h"
#include "JournalPath.h"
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

int RunTicket(const ConsoleOptions& options, const TicketOptions& ticketOptions) {
  const QString path = options.journalPath.empty()
                           ? DefaultJournalPath(QString::fromStdString(options.port))
                           : QString::fromStdString(options.journalPath);
  JournalReader journal(path, "ticket");
  QString error;
  std::optional<BatchTicket> ticket = LoadBatchTicket(journal, ticketOptions.seq, &error);
  if (!ticket) return Fail(error);
  ticket->scaleName = ScaleName(QString::fromStdString(options.scaleName),
                                QString::fromStdString(options.port), path)
                          .toStdString();
  ticket->madeAt = ReportTimeText(QDateTime::currentMSecsSinceEpoch()).toStdString();
  if (!WritePaperPdf(BatchTicketLines(*ticket), QString::fromStdString(ticketOptions.pdfPath),
                     &error)) {
    return Fail(error);
  }
  return 0;
}

}  // namespace ormik

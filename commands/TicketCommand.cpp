/*
 * Makes the PDF ticket of one batch, found by its record number in the journal. The loaded ticket
 * is completed with what comes from outside the journal reader, then turned into lines and
 * written; a failure to load or to write returns its reason through the same error string.
 */
#include "TicketCommand.h"

#include <QDateTime>
#include <cstdio>

#include "BatchTicketSource.h"
#include "CommandJournal.h"
#include "PaperPrinter.h"
#include "ShiftReportPrinter.h"
#include "ShiftReportSource.h"

namespace ormik {

int RunTicket(const ConsoleOptions& options, const TicketOptions& ticketOptions) {
  const QString path = CommandJournalPath(options);
  JournalReader journal(path, "ticket");
  QString error;
  std::optional<BatchTicket> ticket = LoadBatchTicket(journal, ticketOptions.seq, &error);
  if (!ticket) return CommandFailed(error);
  // The loader gets neither the options nor the clock, so the scale's name and the time of making
  // must be filled in before the lines are laid out.
  ticket->scaleName = ScaleName(QString::fromStdString(options.scaleName),
                                QString::fromStdString(options.port), path)
                          .toStdString();
  ticket->madeAt = ReportTimeText(QDateTime::currentMSecsSinceEpoch()).toStdString();
  if (!WritePaperPdf(BatchTicketLines(*ticket), QString::fromStdString(ticketOptions.pdfPath),
                     &error)) {
    return CommandFailed(error);
  }
  return 0;
}

}  // namespace ormik

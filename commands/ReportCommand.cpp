/*
 * Writes the shift report of a period given in calendar minutes. The minutes become local times,
 * their epoch milliseconds select what is loaded from the journal, and the same two times make the
 * heading's period and shift name. The platform choice is a separate step because it works through
 * the environment, which Qt reads when the application object is made.
 */
#include "ReportCommand.h"

#include <QDateTime>
#include <cstdio>

#include "CommandJournal.h"
#include "JournalReader.h"
#include "ShiftReportDialog.h"
#include "ShiftReportPrinter.h"
#include "ShiftReportSource.h"

namespace ormik {

namespace {

// No time zone is passed, so Qt takes the minute as local time on this machine; seconds are zero.
QDateTime ToLocal(const CalendarMinute& m) {
  return QDateTime(QDate(m.day.year, m.day.month, m.day.day), QTime(m.hour, m.minute));
}

}  // namespace

void ChooseReportPlatform() {
  // All three variables must be unset or empty: a platform the user named, or a display that
  // exists, is left alone.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
}

int RunReport(const ConsoleOptions& options, const ReportOptions& reportOptions) {
  const QString path = CommandJournalPath(options);
  JournalReader journal(path, "report");
  if (!journal.open()) return CommandFailed(journal.error());
  const QDateTime from = ToLocal(reportOptions.from);
  const QDateTime to = ToLocal(reportOptions.to);
  const std::optional<ShiftReport> report =
      LoadShiftReport(journal, from.toMSecsSinceEpoch(), to.toMSecsSinceEpoch(),
                      QDateTime::currentMSecsSinceEpoch());
  // The loader has no error argument, so the reason comes from the reader.
  if (!report) return CommandFailed(journal.error());
  const ShiftReportHeading heading{
      ScaleName(QString::fromStdString(options.scaleName), QString::fromStdString(options.port),
                path),
      QStringLiteral("%1 — %2").arg(ReportTimeText(from.toMSecsSinceEpoch()),
                                    ReportTimeText(to.toMSecsSinceEpoch())),
      ReportTimeText(QDateTime::currentMSecsSinceEpoch()), ShiftNameOf(from, to)};
  QString error;
  if (!WriteShiftReportPdf(*report, heading, QString::fromStdString(reportOptions.outPath),
                           &error)) {
    return CommandFailed(error);
  }
  return 0;
}

}  // namespace ormik

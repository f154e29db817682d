#include "JournalViews.h"

#include <QShortcut>

#include "AlarmListPanel.h"
#include "BatchTicketDialog.h"
#include "ShiftReportDialog.h"
#include "SideArea.h"
#include "SideAreaPlacement.h"

namespace ormik {

namespace {

// The sampler closes each second even when no weight comes; a few times a second keeps
// the trend's seconds on time.
constexpr int kSamplerPollMs = 250;

}  // namespace

JournalViews::JournalViews(JournalService& journal, MainWindow& window, AlarmBoard& alarms)
    : journal_(journal), alarms_(alarms), sampler_(samples_, clock_) {
  JournalWriter* writer = journal.writer();
  if (!writer) return;
  toWriter_ = std::make_unique<ToWriter>(*writer);
  samples_.Add(*toWriter_);
  secondTimer_.setInterval(kSamplerPollMs);
  QObject::connect(&secondTimer_, &QTimer::timeout, [this] { sampler_.Poll(); });
  secondTimer_.start();

  const QString path = journal.path();
  side_ = new SideArea(path, &window);
  samples_.Add(*side_);
  QObject::connect(writer, &JournalWriter::committed, side_,
                   [this](qint64 lastSeq) { side_->committed(lastSeq); });
  // The panel is made anew after a port switch; the new file's count comes after that.
  QObject::connect(writer, &JournalWriter::misstoredCounted, side_,
                   [this](qint64 count) { side_->journal().setMisstoredCount(count); });
  alarmList_ = new AlarmListPanel(alarms, side_);
  side_->setAlarmList(alarmList_);
  alarms.onChanged = [this] { alarmList_->boardChanged(); };
  alarmList_->onAcknowledge = [this] {
    for (const AlarmAcknowledgement& a : alarms_.AcknowledgeAll()) {
      // The journal's own fault is no alarm of the controller's: its record is the state's.
      // A notice (a batch out of tolerance) is the operator's to acknowledge, as an alarm.
      if (!a.console || a.notice) journal_.AlarmAcknowledged(a.code, a.text, a.standing);
    }
  };
  new SideAreaPlacement(window, *side_);
  QObject::connect(side_, &SideArea::reportRequested, side_,
                   [this, &window] { openShiftReport(window); });
  QObject::connect(side_, &SideArea::ticketRequested, side_,
                   [this, &window](qint64 seq) { openTicket(window, seq); });
  // After a port switch the views show the new port's journal.
  QObject::connect(&journal, &JournalService::pathChanged, side_, [this](const QString& path) {
    side_->followJournal(path);
    delete reportDialog_;  // it read the old port's file
  });
  // From the main window and from the side area's own window (F2) alike.
  auto* report = new QShortcut(QKeySequence(kReportKey), &window);
  report->setContext(Qt::ApplicationShortcut);
  QObject::connect(report, &QShortcut::activated, side_,
                   [this, &window] { openShiftReport(window); });
}

void JournalViews::openShiftReport(MainWindow& window) {
  // One dialog, made when first asked for, kept for the next time.
  if (!reportDialog_) {
    reportDialog_ = new ShiftReportDialog(journal_.path(), &window);
    reportDialog_->setScaleName(journal_.scaleName());
  }
  // Opened again, it starts clean; already open, it is only brought forward.
  if (!reportDialog_->isVisible()) reportDialog_->startClean();
  reportDialog_->show();
  reportDialog_->raise();
  reportDialog_->activateWindow();
}

void JournalViews::openTicket(MainWindow& window, qint64 seq) {
  // A dialog per ticket, read from the file the tabs show now; gone once closed.
  auto* dialog = new BatchTicketDialog(journal_.path(), seq, journal_.scaleName(), &window);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
}

JournalViews::~JournalViews() {
  secondTimer_.stop();
  if (alarmList_) alarms_.onChanged = nullptr;
}

ConsoleEvents* JournalViews::sampler() {
  return journal_.writer() ? &sampler_ : nullptr;
}

}  // namespace ormik

#include "ConsoleProgram.h"

#include <QGuiApplication>

#include "JournalPath.h"
#include "ShiftReportDialog.h"
#include "SideArea.h"
#include "SideAreaPlacement.h"

namespace ormik {

ConsoleProgram::ConsoleProgram(const ConsoleOptions& options)
    : link_(QString::fromStdString(options.port), options.frameGapMs),
      errorReport_(&window_),
      console_(window_.elements(), link_, clock_, beeper_, errorReport_) {
  window_.bindConsole(console_);
  window_.setLinkStatus(link_.StatusText());
  QObject::connect(&link_, &QtSerialLink::statusChanged, &window_,
                   [this](const QString& text) { window_.setLinkStatus(text); });

  if (!options.noJournal) {
    const QString path = options.journalPath.empty()
                             ? DefaultJournalPath(QString::fromStdString(options.port))
                             : QString::fromStdString(options.journalPath);
    journal_ = std::make_unique<JournalRecording>(options, path);
    console_.SetEvents(&journal_->events());
    // The trend and the journal beside the form, or in their own window (F2).
    side_ = new SideArea(path, &window_);
    journal_->samples().Add(*side_);
    QObject::connect(&journal_->writer(), &JournalWriter::committed, side_,
                     [this](qint64 lastSeq) { side_->committed(lastSeq); });
    new SideAreaPlacement(window_, *side_);
    side_->onReportRequested = [this, path] {
      // One dialog, made when first asked for, kept for the next time.
      auto* dialog = window_.findChild<ShiftReportDialog*>();
      if (!dialog) dialog = new ShiftReportDialog(path, &window_);
      dialog->show();
      dialog->raise();
    };
  }

  tick_.setTimerType(Qt::PreciseTimer);
  tick_.setInterval(kTickIntervalMs);
  QObject::connect(&tick_, &QTimer::timeout, &window_, [this] { console_.TimerTimer(); });
  tick_.start();

  // The last window closing quits the event loop; nothing waits for an outstanding reply.
  lastWindowClosed_ = QObject::connect(qApp, &QGuiApplication::lastWindowClosed, &window_, [this] {
    tick_.stop();
    console_.FormClose();
  });
}

ConsoleProgram::~ConsoleProgram() {
  QObject::disconnect(lastWindowClosed_);
  tick_.stop();
  console_.SetEvents(nullptr);
  journal_.reset();
}

void ConsoleProgram::Show() {
  window_.showMaximized();
}

}  // namespace ormik

#include "JournalStatusView.h"

#include <QDir>

#include "MainWindow.h"

namespace ormik {

JournalStatusView::JournalStatusView(JournalService& journal, MainWindow& window,
                                     AlarmBoard& alarms)
    : window_(window), alarms_(alarms), box_(&window), path_(journal.path()), journal_(journal) {
  JournalWriter* writer = journal.writer();
  if (!writer) {
    window_.setJournalStatus(QStringLiteral("Журнал не ведётся"));
    return;
  }
  showStatus(writer->stateText());
  connect(&journal, &JournalService::pathChanged, this, [this, writer](const QString& path) {
    path_ = path;
    showStatus(writer->stateText());
  });
  connect(&journal, &JournalService::sealStatusChanged, this, [this] { showStatus(stateText_); });
  // Emitted on the writer's thread, delivered here on the GUI thread.
  connect(writer, &JournalWriter::stateChanged, this, &JournalStatusView::onState,
          Qt::QueuedConnection);
  connect(
      writer, &JournalWriter::notice, this,
      [this](const QString& text) { box_.ShowError(text.toStdString()); }, Qt::QueuedConnection);
}

void JournalStatusView::showStatus(const QString& stateText) {
  stateText_ = stateText;
  const QString seal = journal_.sealStatusText();
  window_.setJournalStatus(seal.isEmpty() ? stateText : stateText + QStringLiteral("; ") + seal);
}

void JournalStatusView::onState(JournalState state, const QString& text) {
  showStatus(text);
  // Busy too: this console's records then go nowhere.
  const bool notWritten = state == JournalState::CannotOpen || state == JournalState::CannotWrite ||
                          state == JournalState::Busy;
  alarms_.ConsoleFault(notWritten ? text.toStdString() : std::string(), clock_.Now());
  const bool quietStart = firstState_ && state == JournalState::Ok;
  firstState_ = false;
  if (quietStart) return;
  box_.ShowError(state == JournalState::Ok ? QStringLiteral("Журнал снова записывается: %1")
                                                 .arg(QDir::toNativeSeparators(path_))
                                                 .toStdString()
                                           : text.toStdString());
}

}  // namespace ormik

#include "JournalStatusView.h"

#include "MainWindow.h"

namespace ormik {

JournalStatusView::JournalStatusView(JournalService& journal, MainWindow& window)
    : window_(window), box_(&window) {
  JournalWriter* writer = journal.writer();
  if (!writer) {
    window_.setLinkStatusToolTip(QStringLiteral("Журнал не ведётся"));
    return;
  }
  window_.setLinkStatusToolTip(writer->stateText());
  // Emitted on the writer's thread, delivered here on the GUI thread.
  connect(writer, &JournalWriter::stateChanged, this, &JournalStatusView::onState,
          Qt::QueuedConnection);
  connect(
      writer, &JournalWriter::notice, this,
      [this](const QString& text) { box_.ShowError(text.toStdString()); }, Qt::QueuedConnection);
}

void JournalStatusView::onState(JournalState state, const QString& text) {
  window_.setLinkStatusToolTip(text);
  const bool quietStart = firstState_ && state == JournalState::Ok;
  firstState_ = false;
  if (!quietStart) box_.ShowError(text.toStdString());
}

}  // namespace ormik

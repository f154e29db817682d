#include "JournalStatusView.h"

#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

#include "JournalRoom.h"
#include "LongWorkPool.h"
#include "MainWindow.h"

namespace ormik {

JournalStatusView::JournalStatusView(JournalService& journal, MainWindow& window,
                                     AlarmBoard& alarms, int roomCheckMs)
    : window_(window), alarms_(alarms), box_(&window), path_(journal.path()), journal_(journal) {
  JournalWriter* writer = journal.writer();
  if (!writer) {
    window_.setJournalStatus(QStringLiteral("Журнал не ведётся"));
    return;
  }
  stateText_ = writer->stateText();
  show();
  connect(&journal, &JournalService::pathChanged, this, [this, writer](const QString& path) {
    path_ = path;
    stateText_ = writer->stateText();
    checkRoom();
    show();
  });
  connect(&journal, &JournalService::sealStatusChanged, this, [this] { show(); });
  connect(&roomCheck_, &QFutureWatcher<std::optional<StorageRoom>>::finished, this, [this] {
    // A look at the file left behind says nothing of the new one's disk: look again.
    if (roomPath_ != path_) {
      checkRoom();
      return;
    }
    onRoom(roomCheck_.result());
  });
  roomTimer_.setInterval(roomCheckMs);
  connect(&roomTimer_, &QTimer::timeout, this, &JournalStatusView::checkRoom);
  roomTimer_.start();
  checkRoom();
  // Emitted on the writer's thread, delivered here on the GUI thread.
  connect(writer, &JournalWriter::stateChanged, this, &JournalStatusView::onState,
          Qt::QueuedConnection);
  connect(
      writer, &JournalWriter::notice, this,
      [this](const QString& text) { box_.ShowError(text.toStdString()); }, Qt::QueuedConnection);
}

void JournalStatusView::checkRoom() {
  if (roomCheck_.isRunning()) return;  // the disk is slow to answer: one look at a time
  roomPath_ = path_;
  roomCheck_.setFuture(
      QtConcurrent::run(&LongWorkPool(), [path = path_] { return RoomOfJournal(path); }));
}

void JournalStatusView::onRoom(const std::optional<StorageRoom>& room) {
  roomWarning_ = room ? RoomWarning(*room) : std::string();
  roomAlarm_ = room ? RoomAlarm(*room) : std::string();
  show();
}

void JournalStatusView::show() {
  const QString seal = journal_.sealStatusText();
  const QString status = seal.isEmpty() ? stateText_ : stateText_ + QStringLiteral("; ") + seal;
  window_.setJournalStatus(
      roomWarning_.empty() ? status : status + u'\n' + QString::fromStdString(roomWarning_));
  // A journal not written says more than a disk nearly full; one fault ending and the other
  // beginning are two rows.
  const Fault fault = notWritten_           ? Fault::NotWritten
                      : !roomAlarm_.empty() ? Fault::NoRoom
                                            : Fault::None;
  if (fault != shownFault_ && shownFault_ != Fault::None) alarms_.ConsoleFault({}, clock_.Now());
  shownFault_ = fault;
  if (fault == Fault::None) return;
  alarms_.ConsoleFault(fault == Fault::NotWritten ? stateText_.toStdString() : roomAlarm_,
                       clock_.Now());
}

void JournalStatusView::onState(JournalState state, const QString& text) {
  stateText_ = text;
  // Busy too: this console's records then go nowhere.
  notWritten_ = state == JournalState::CannotOpen || state == JournalState::CannotWrite ||
                state == JournalState::Busy;
  show();
  const bool quietStart = firstState_ && state == JournalState::Ok;
  firstState_ = false;
  if (quietStart) return;
  box_.ShowError(state == JournalState::Ok ? QStringLiteral("Журнал снова записывается: %1")
                                                 .arg(QDir::toNativeSeparators(path_))
                                                 .toStdString()
                                           : text.toStdString());
}

}  // namespace ormik

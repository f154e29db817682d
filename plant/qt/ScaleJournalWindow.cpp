/*
 * Shows one scale's journal from a local copy that a pool worker brings up from the plant
 * database. Choosing a stream drops the tabs and calls refresh, which runs one worker at a time
 * and notes a request that comes meanwhile. The finished handler gives the result to copyDone if
 * the stream is still the chosen one, then starts another run if needed. copyDone makes the tabs
 * after the first good copy and refreshes them when records were added. The worker gets its own
 * copies of the access, stream and path, so it doesn't touch the window.
 */
#include "ScaleJournalWindow.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "BatchTicketDialog.h"
#include "FittedLabel.h"
#include "JournalPanel.h"
#include "JournalReader.h"
#include "LayoutFont.h"
#include "LongWorkPool.h"
#include "ShiftReportDialog.h"
#include "WorkProgress.h"

namespace ormik {

namespace {

// The stored moment is UTC; the text is in this PC's local time.
QString When(std::int64_t utcMs) {
  return QDateTime::fromMSecsSinceEpoch(utcMs).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// Groups the digits the Russian way, whatever locale the PC is set to.
QString Count(std::int64_t n) {
  return QLocale(QLocale::Russian).toString(static_cast<qlonglong>(n));
}

}  // namespace

ScaleJournalWindow::ScaleJournalWindow(QString scale, PlantDbAccess access, QString mirrorFolder,
                                       QWidget* parent)
    : QWidget(parent, Qt::Window),
      scale_(std::move(scale)),
      access_(std::move(access)),
      folder_(std::move(mirrorFolder)) {
  setObjectName(QStringLiteral("ScaleJournalWindow"));
  setWindowTitle(QStringLiteral("Весы %1 — журнал по базе завода").arg(scale_));
  resize(1100, 760);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(6, 6, 6, 6);
  auto* bar = new QHBoxLayout;
  title_ = new FittedLabel(this);
  title_->setFont(layoutFont(16, true));
  title_->setFixedHeight(title_->fontMetrics().height() + 2);
  title_->setFullText(QStringLiteral("Весы %1").arg(scale_));
  streams_ = new QComboBox(this);
  streams_->setObjectName(QStringLiteral("StreamChoice"));
  streams_->setToolTip(QStringLiteral("Журнал весов: их консоль на каждом ПК, каждый новый файл"));
  streams_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // The activated signal comes from the user's choice, not from setCurrentIndex, so setStreams can
  // rebuild the list without switching journals through this connection.
  connect(streams_, &QComboBox::activated, this, &ScaleJournalWindow::chooseStream);
  refreshButton_ = new QPushButton(QStringLiteral("Обновить"), this);
  refreshButton_->setObjectName(QStringLiteral("RefreshJournal"));
  connect(refreshButton_, &QPushButton::clicked, this, &ScaleJournalWindow::refresh);
  bar->addWidget(title_, 1);
  bar->addWidget(new QLabel(QStringLiteral("Журнал:"), this));
  bar->addWidget(streams_);
  bar->addWidget(refreshButton_);
  layout_->addLayout(bar);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("JournalCopyStatus"));
  status_->setWordWrap(true);
  layout_->addWidget(status_);
  // The tabs' place, empty until the first copy is there.
  auto* box = new QWidget(this);
  panelBox_ = new QVBoxLayout(box);
  panelBox_->setContentsMargins(0, 0, 0, 0);
  layout_->addWidget(box, 1);

  // Not started here: showEvent and hideEvent run and stop it.
  timer_.setInterval(kRefreshMs);
  connect(&timer_, &QTimer::timeout, this, &ScaleJournalWindow::refresh);
}

// Cancelling doesn't wait for the worker. It raises the flag that the worker's progress callback
// reads between pages, and the worker can finish without the window.
ScaleJournalWindow::~ScaleJournalWindow() {
  // The copy under way stops at its next page; what it wrote stays in the folder.
  if (watcher_) watcher_->cancel();
}

QString ScaleJournalWindow::mirrorPath() const {
  return MirrorPathFor(folder_, stream_);
}

void ScaleJournalWindow::setStreams(const std::vector<DbStream>& streams) {
  // Kept in the order of the combo box items, because chooseStream uses an item's index as an
  // index into this list.
  known_ = streams;
  streams_->clear();
  int shown = 0;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const DbStream& s = streams[i];
    streams_->addItem(QStringLiteral("%1, %2 (с %3)")
                          .arg(QString::fromStdString(s.host), QString::fromStdString(s.port),
                               When(s.firstSeenMs)),
                      QString::fromStdString(s.stream));
    streams_->setItemData(static_cast<int>(i),
                          QStringLiteral("журнал %1, последние вести %2")
                              .arg(QString::fromStdString(s.stream), When(s.lastSeenMs)),
                          Qt::ToolTipRole);
    if (s.stream == stream_) shown = static_cast<int>(i);
  }
  streams_->setEnabled(streams.size() > 1);
  if (streams.empty()) {
    status_->setText(QStringLiteral("В базе завода нет журнала этих весов."));
    return;
  }
  streams_->setCurrentIndex(shown);
  // The first non-empty list opens its first journal and so starts the first copy. Later lists
  // leave the shown journal and its tabs alone.
  if (stream_.empty()) chooseStream(0);
}

void ScaleJournalWindow::chooseStream(int index) {
  if (index < 0 || index >= static_cast<int>(known_.size())) return;
  const std::string chosen = known_[static_cast<std::size_t>(index)].stream;
  // Picking the shown journal again does nothing once its tabs exist. Without tabs, for instance
  // after a failed first copy, the same choice works as another try.
  if (chosen == stream_ && panel_) return;
  stream_ = chosen;
  // The tabs of another journal go: the chosen one's come once its copy is there.
  delete panel_;
  // Null makes the next good copy build new tabs, and lets the loading texts appear in the status
  // line again.
  panel_ = nullptr;
  // If a copy of the former journal is still running, this call just sets again_, and the finished
  // handler starts the copy of the new one.
  refresh();
}

void ScaleJournalWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The first tick is a whole interval away; being shown doesn't start a copy by itself.
  timer_.start();
}

void ScaleJournalWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A copy already under way goes on to its end.
  timer_.stop();
}

void ScaleJournalWindow::refresh() {
  if (stream_.empty()) return;
  // No folder (the temporary one could not be made): a copy would land in the current one.
  if (folder_.isEmpty()) {
    status_->setText(
        QStringLiteral("Журнал весов не загружается: не создаётся временная папка "
                       "для его копии"));
    emit copied(false);
    return;
  }
  // Two runs on one file would start from the same last record and append the same rows. Requests
  // made during a copy are folded into one further run.
  if (watcher_) {
    again_ = true;
    return;
  }
  // With tabs on screen, a periodic copy leaves the status line as it is until the result is
  // known.
  if (!panel_) status_->setText(QStringLiteral("Журнал весов загружается из базы завода…"));
  // Remembered apart from stream_, which the user may change before the worker ends.
  copyingStream_ = stream_;
  watcher_ = new QFutureWatcher<MirrorCopy>(this);
  connect(watcher_, &QFutureWatcherBase::progressValueChanged, this, [this](int value) {
    if (panel_) return;
    status_->setText(QStringLiteral("Журнал весов загружается из базы завода: %1 %…")
                         .arg(value * 100 / kProgressSteps));
  });
  connect(watcher_, &QFutureWatcherBase::finished, this, [this] {
    // watcher_ is cleared first, so copying() is false when copied is emitted and refresh can
    // start a new run. The old watcher is deleted later because this code runs inside its own
    // signal.
    QFutureWatcher<MirrorCopy>* done = watcher_;
    watcher_ = nullptr;
    done->deleteLater();
    // An answer about a journal no longer shown is left alone.
    const bool current = copyingStream_ == stream_;
    // A cancelled run may leave no result, and result() must not be called then.
    if (current && done->future().resultCount() > 0) copyDone(done->result());
    if (again_ || !current) {
      again_ = false;
      refresh();
    }
  });
  // The future is set after both connections are made, so a worker that ends at once can't finish
  // unnoticed.
  watcher_->setFuture(QtConcurrent::run(
      &LongWorkPool(),
      [access = access_, stream = stream_, path = mirrorPath()](QPromise<MirrorCopy>& promise) {
        promise.setProgressRange(0, kProgressSteps);
        promise.addResult(CopyStreamToMirror(
            access, stream, path, [&promise](std::int64_t copied, std::int64_t total) {
              if (total > 0)
                promise.setProgressValue(static_cast<int>(copied * kProgressSteps / total));
              // False makes CopyStreamToMirror stop after the page it has just written.
              return !promise.isCanceled();
            }));
      }));
}

void ScaleJournalWindow::copyDone(const MirrorCopy& result) {
  if (!result.ok) {
    // A failure leaves existing tabs in place with their earlier records, and the text says so.
    status_->setText(QStringLiteral("Журнал из базы завода не прочитан: %1%2")
                         .arg(result.error, panel_
                                                ? QStringLiteral(" (показано прочитанное раньше)")
                                                : QString()));
    emit copied(false);
    return;
  }
  // The tabs must exist before the refresh below. They are made after a good copy, when the file
  // is there for the reader to open.
  if (!panel_) makePanel();
  status_->setText(QStringLiteral("По базе завода на %1: записи по №%2")
                       .arg(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")),
                            Count(result.lastSeq)));
  if (result.added > 0) panel_->refresh();
  emit copied(true);
}

void ScaleJournalWindow::makePanel() {
  // Captured by value in both handlers, so reports and tickets read the same file as the tabs they
  // were asked from.
  const QString path = mirrorPath();
  panel_ = new JournalPanel(std::make_shared<JournalReader>(path, "plant-view"), this);
  panelBox_->addWidget(panel_);
  connect(panel_, &JournalPanel::reportRequested, this, [this, path] {
    auto* dialog = new ShiftReportDialog(path, this);
    // The dialog isn't modal and nobody keeps a pointer to it: it deletes itself on closing, or
    // goes with this window as its child.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setScaleName(scale_);
    dialog->startClean();
    dialog->show();
  });
  connect(panel_, &JournalPanel::ticketRequested, this, [this, path](qint64 seq) {
    auto* dialog = new BatchTicketDialog(path, seq, scale_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
  });
}

}  // namespace ormik

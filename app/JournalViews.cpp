#include "JournalViews.h"

#include "ShiftReportDialog.h"
#include "SideArea.h"
#include "SideAreaPlacement.h"

namespace ormik {

namespace {

// The sampler closes each second even when no weight comes; a few times a second keeps
// the trend's seconds on time.
constexpr int kSamplerPollMs = 250;

}  // namespace

JournalViews::JournalViews(JournalService& journal, MainWindow& window)
    : journal_(journal), sampler_(samples_, clock_) {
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
  new SideAreaPlacement(window, *side_);
  side_->onReportRequested = [this, &window] {
    // One dialog, made when first asked for, kept for the next time.
    auto* dialog = window.findChild<ShiftReportDialog*>();
    if (!dialog) dialog = new ShiftReportDialog(journal_.path(), &window);
    dialog->show();
    dialog->raise();
  };
  // After a port switch the views show the new port's journal.
  QObject::connect(&journal, &JournalService::pathChanged, side_,
                   [this, &window](const QString& path) {
                     side_->followJournal(path);
                     delete window.findChild<ShiftReportDialog*>();
                   });
}

JournalViews::~JournalViews() {
  secondTimer_.stop();
}

ConsoleEvents* JournalViews::sampler() {
  return journal_.writer() ? &sampler_ : nullptr;
}

}  // namespace ormik

#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "JournalFile.h"
#include "JournalPanel.h"
#include "TrendPanel.h"
#include "TrendSample.h"

namespace ormik {

// The trend over the journal: what the side of the wide window shows, and what F2 shows in
// a window of its own when the window is narrow. Reads the journal file read only; takes
// the live seconds from the sampler (Store) and new records when the writer has committed.
class SideArea : public QWidget, public TrendSampleSink {
 public:
  explicit SideArea(const QString& journalPath, QWidget* parent = nullptr);

  // A new second of the trend (from the sampler, on the GUI thread).
  void Store(const TrendSample& sample) override;
  // Records up to `lastSeq` are on disk: new rows, alarm bands and batch markers.
  void committed(qint64 lastSeq);

  TrendPanel& trend() { return *trend_; }
  // The trend around a batch (double-click in Партии), from the journal.
  void showBatch(qint64 utcMs);
  JournalPanel& journal() { return *journal_; }
  // Puts the alarm list on top, above the trend: the first thing the operator looks at.
  void setAlarmList(QWidget* list);
  std::function<void()> onReportRequested;

 private:
  // The last eight hours from the journal, so that the trend survives a restart.
  void loadHistory();
  void takeEvents(const std::vector<JournalRow>& rows);
  void takeEvents(const std::vector<JournalRow>& rows, TrendData& data);

  std::shared_ptr<JournalFile> file_;
  TrendPanel* trend_;
  JournalPanel* journal_;
  qint64 eventsReadTo_ = 0;
  int storedSinceTrim_ = 0;
};

}  // namespace ormik

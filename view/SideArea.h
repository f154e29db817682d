#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "AlarmEpisodes.h"
#include "JournalPanel.h"
#include "JournalReader.h"
#include "TrendPanel.h"
#include "TrendSample.h"

class QSplitter;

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
  // The journal moved to another file (a port switch): the tabs and the trend show it.
  void followJournal(const QString& journalPath);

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
  // Which beginning an end closes, and where each open beginning's band was drawn.
  struct Bands {
    EpisodeLinker episodes;
    std::map<std::int64_t, std::int64_t> beginMsBySeq;
  };
  void takeEvents(const std::vector<JournalRecord>& rows);
  static void takeEvents(const std::vector<JournalRecord>& rows, TrendData& data, Bands& bands);

  void makeJournalPanel(QSplitter* splitter);

  QSplitter* splitter_;
  std::shared_ptr<JournalReader> reader_;
  Bands bands_;
  TrendPanel* trend_;
  JournalPanel* journal_;
  qint64 eventsReadTo_ = 0;
};

}  // namespace ormik

#pragma once

#include <QWidget>
#include <map>
#include <memory>
#include <vector>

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
// The trend's reads (eight hours back, the events of each commit, the half hour around a
// batch) run on the long work pool, each with a reader of its own; their results come back
// to the GUI thread through a queued signal.
class SideArea : public QWidget, public TrendSampleSink {
  Q_OBJECT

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
  // No read of the trend's is under way or waiting.
  bool settled() const { return !reading_ && !batchReading_ && !readAgain(); }

 signals:
  // The operator asked for the shift report (Отчёт… under the tabs).
  void reportRequested();
  // The operator asked for a batch's ticket (Талон партии… on a batch in Партии).
  void ticketRequested(qint64 seq);
  // A read of the trend's has been applied (and settled() tells whether more are to come).
  void trendRead();

 public:
  // What one read of the journal brings back for the trend.
  struct TrendRead {
    bool opened = false;
    std::vector<TrendSample> samples;
    std::vector<JournalRecord> events;
    qint64 lastSeq = 0;  // the last record in the file when the events were read
  };

 private:
  // Which beginning an end closes, and where each open beginning's band was drawn.
  struct Bands {
    EpisodeLinker episodes;
    std::map<std::int64_t, std::int64_t> beginMsBySeq;
  };
  static void takeEvents(const std::vector<JournalRecord>& rows, TrendData& data, Bands& bands);

  void makeJournalPanel(QSplitter* splitter);
  // Starts the next read the trend waits for, when none is under way.
  void readNext();
  bool readAgain() const { return historyWanted_ || (historyRead_ && wantedSeq_ > eventsReadTo_); }
  // Runs `read` on the long work pool and hands its result to `apply` on this thread, unless
  // the journal moved to another file meanwhile.
  template <typename Read, typename Apply>
  void runRead(Read read, Apply apply);
  // The last eight hours from the journal, so that the trend survives a restart; the
  // seconds that arrived live meanwhile follow them.
  void historyArrived(const TrendRead& history);
  void eventsArrived(const TrendRead& events, qint64 wantedSeq);
  void batchArrived(TrendRead past, qint64 utcMs);

  QString path_;
  QSplitter* splitter_;
  std::shared_ptr<JournalReader> reader_;  // the tabs' pages
  Bands bands_;
  TrendPanel* trend_;
  JournalPanel* journal_;
  int generation_ = 0;         // a move to another file makes the reads under way stale
  bool reading_ = false;       // a read of the live trend is under way
  bool historyWanted_ = true;  // the eight hours are to be read (again, after a failed open)
  bool historyRead_ = false;   // the eight hours are in
  qint64 eventsReadTo_ = 0;
  qint64 wantedSeq_ = 0;  // the last record committed
  bool batchReading_ = false;
  int batchAsked_ = 0;  // only the latest double-click's trend is shown
};

}  // namespace ormik

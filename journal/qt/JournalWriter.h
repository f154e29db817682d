#pragma once

#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "Clock.h"
#include "JournalSink.h"
#include "JournalStateText.h"
#include "JournalStorage.h"
#include "WallClock.h"

namespace ormik {

// The journal's writer: Append only queues the record and returns; a thread of its own
// takes the queue and stores it, one transaction per batch, so a slow or failing disk
// never delays the console. When the storage cannot be opened or written, records wait
// in memory and the writer tries again every `retryMs` until it can; beyond `capacity`
// waiting records the oldest are dropped, and a records_dropped record with their count
// goes first once writing works again. A run's first sum reading made before the file
// could tell its last sum (SumReading.h) is measured from the last sum the open found, as
// it is written. Signals are emitted from the writer's thread and
// reach receivers on the GUI thread queued.
//
// Time: records are stamped with the wall clock; the retry interval follows `clock`, the
// console's injectable clock, so that tests drive it in simulated time (a clock set back
// never stretches a wait beyond one interval). The stop's bound and the short gathering
// of a burst are real time: they bound how long the program's end and a commit wait.
class JournalWriter : public QObject, public JournalSink {
  Q_OBJECT

 public:
  struct Settings {
    std::size_t capacity = 100000;
    int retryMs = 1000;
    std::size_t maxBatch = 5000;
    std::size_t sampleBatch = 10;  // one commit every ten seconds, not every second
    std::size_t sampleCapacity = 4 * 3600;
    std::int64_t sampleKeepMs = 72LL * 3600 * 1000;
  };

  // Records made at the first successful open, written before anything queued: what only
  // the open can tell, such as the note that the last run ended uncleanly. Called on the
  // writer's thread.
  using FirstOpenRecords = std::function<std::vector<JournalRecord>(const JournalOpened& opened)>;
  // Told the result of the first attempt to open a storage, whether it worked or not. Called
  // on the writer's thread.
  using OpenAttempted = std::function<void(const JournalOpened& opened)>;

  JournalWriter(std::unique_ptr<JournalStorage> storage, QString path, WallClock& wall,
                Clock& clock, Settings settings);
  // On the system's clock.
  JournalWriter(std::unique_ptr<JournalStorage> storage, QString path, WallClock& wall,
                Settings settings);
  JournalWriter(std::unique_ptr<JournalStorage> storage, QString path, WallClock& wall)
      : JournalWriter(std::move(storage), std::move(path), wall, Settings{}) {}
  ~JournalWriter() override;
  JournalWriter(const JournalWriter&) = delete;
  JournalWriter& operator=(const JournalWriter&) = delete;

  // Starts the thread, which opens and checks the storage, and returns at once: records
  // appended meanwhile wait in the queue. `firstOpen` (may be empty) runs at the first
  // successful open, `attempted` (may be empty) after the first attempt.
  void StartInBackground(FirstOpenRecords firstOpen = {}, OpenAttempted attempted = {});
  // Starts the thread and waits (at most `waitMs`) for its first attempt to open the
  // storage.
  JournalOpened Start(int waitMs = 10000);
  // Wakes the thread to look at the clock again (tests that move a simulated clock).
  void Wake() { wake_.notify_all(); }
  void Append(JournalRecord record) override;
  // Queues one second of the trend; stored in batches of `sampleBatch`, after the records.
  // Samples beyond `sampleCapacity` waiting drop the oldest: the trend shows a gap there.
  void AppendSample(const TrendSample& sample);
  // Writes what is queued, waiting at most `waitMs`, and ends the thread. Returns the
  // number of records that could not be written.
  std::size_t Stop(int waitMs = 3000);
  // Moves the journal to another file (a port switch): what is queued now is written to
  // the old storage, which is then closed, and records appended after the call go to the
  // new one. Waits (at most `waitMs`; 0 returns at once) for the new storage's first open,
  // as Start does. Records the old storage cannot take within that time follow into the new
  // one. `firstOpen` and `attempted` are to the new storage what they are to
  // StartInBackground.
  JournalOpened SwitchStorage(std::unique_ptr<JournalStorage> storage, QString path,
                              int waitMs = 10000, FirstOpenRecords firstOpen = {},
                              OpenAttempted attempted = {});
  QString path() const;
  // Waits (at most `waitMs`) until every `attempted` handed to StartInBackground or
  // SwitchStorage has been called; false on time-out.
  bool WaitAttempted(int waitMs);

  JournalState state() const;
  QString stateText() const;
  std::size_t waiting() const;
  std::int64_t lastCommittedSeq() const;

 signals:
  // The state changed (emitted once per change, not per record).
  void stateChanged(ormik::JournalState state, const QString& text);
  // A one-time notice, e.g. a damaged file moved aside.
  void notice(const QString& text);
  // At each open: how many records the file holds stored otherwise than the writer stores
  // them (changed outside the program), which the lists, exports and reports pass over.
  void misstoredCounted(qint64 count);
  // Records up to `lastSeq` are on disk.
  void committed(qint64 lastSeq);
  // The journal moved to another file (SwitchStorage); readers follow it.
  void pathChanged(const QString& path);

 private:
  void Run();
  bool OpenStorage(bool first);
  void ApplyOpened(const JournalOpened& opened);
  // Hands the first attempt's result to whoever asked for it, once.
  void TellAttempted(const JournalOpened& opened);
  bool WriteBatch();
  bool WriteSamples();
  // True when samples should be written now (a batch is full, or the writer is stopping).
  bool SamplesDue() const;
  void TakeBatch(std::vector<JournalRecord>& batch);
  void PutBack(std::vector<JournalRecord>& batch);
  void DropOldest();
  void SetState(JournalState state, const JournalFault& fault);
  // Waits for the retry interval; false when it is time to give up (stopping, past due).
  bool WaitToRetry();
  // A switch waits until the old storage has what was queued, or past its deadline.
  bool SwitchDue() const;
  // Closes the old storage and opens the new one; the open's result.
  bool SwitchNow();

  std::int64_t NowMs();

  std::unique_ptr<JournalStorage> storage_;
  QString path_;
  WallClock& wall_;
  std::unique_ptr<Clock> systemClock_;  // when no clock was given
  Clock& clock_;
  FirstOpenRecords firstOpenRecords_;
  OpenAttempted openAttempted_;
  int attemptsAsked_ = 0;  // under mutex_, as the two below
  int attemptsTold_ = 0;
  bool openedOnce_ = false;        // writer's thread only
  std::optional<double> lastSum_;  // found by the last open; writer's thread only
  std::int64_t attemptMs_ = 0;     // the last open or write, on clock_; writer's thread only
  Settings settings_;
  std::thread thread_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<JournalRecord> queue_;
  std::deque<TrendSample> samples_;
  std::int64_t dropped_ = 0;
  WallTime firstDroppedAt_;
  WallTime lastDroppedAt_;
  struct DropNote {
    std::int64_t count = 0;
    WallTime first;
    WallTime last;
  } noteInFlight_;  // the records_dropped record of the batch being written
  bool started_ = false;
  bool firstOpenDone_ = false;
  JournalOpened firstOpen_;
  bool discard_ = false;  // no journal (busy): records go nowhere
  bool stopping_ = false;
  bool finished_ = false;
  std::chrono::steady_clock::time_point stopDeadline_;
  JournalState state_ = JournalState::Off;
  JournalFault fault_;
  QString stateText_;
  std::int64_t committed_ = 0;
  std::unique_ptr<JournalStorage> nextStorage_;  // a switch asked for
  std::deque<JournalRecord> nextQueue_;          // appended since, for the new storage
  QString nextPath_;
  FirstOpenRecords nextFirstOpenRecords_;
  OpenAttempted nextOpenAttempted_;
  std::chrono::steady_clock::time_point switchDeadline_;
  bool switchDone_ = false;
  JournalOpened switchOpened_;
};

}  // namespace ormik

Q_DECLARE_METATYPE(ormik::JournalState)

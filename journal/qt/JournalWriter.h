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
  // Told each batch of records the storage took, numbered and chained (the last one is the
  // journal's head), with the file's stream. Called on the writer's thread: it must return
  // at once.
  using CommitObserver =
      std::function<void(const std::string& stream, const std::vector<JournalRecord>& batch)>;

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

  // Who hears of each commit (the sealer); before the start only.
  void SetCommitObserver(CommitObserver observer) { commitObserver_ = std::move(observer); }
  // Starts the thread, which opens and checks the storage, and returns at once: records
  // appended meanwhile wait in the queue. `firstOpen` (may be empty) runs at the first
  // successful open, `attempted` (may be empty) after the first attempt.
  void StartInBackground(FirstOpenRecords firstOpen = {}, OpenAttempted attempted = {});
  // Starts the thread and waits (at most `waitMs`) for its first attempt to open the
  // storage.
  JournalOpened Start(int waitMs = 10000);
  // Wakes the thread to look at the clock again (tests that move a simulated clock).
  void Wake() { shared_.wake.notify_all(); }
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
  // Takes out the seals of another file than the one open.
  void DropForeignSeals(std::vector<JournalRecord>& batch) const;
  bool WriteSamples();
  // True when samples should be written now (a batch is full, or the writer is stopping).
  // Under shared_.mutex, as SwitchDue and DropOldest.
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

  // Set at construction and only read after: both threads, no lock.
  WallClock& wall_;
  std::unique_ptr<Clock> systemClock_;  // when no clock was given
  Clock& clock_;
  const Settings settings_;
  CommitObserver commitObserver_;

  std::thread thread_;  // the caller's thread only: started, joined

  // The records_dropped record of a batch being written: the counts go back if it fails.
  struct DropNote {
    std::int64_t count = 0;
    WallTime first;
    WallTime last;
  };

  // What only the writer's thread touches while it runs. The caller hands it the storage
  // only while no thread runs (construction, a switch before the start or after the thread
  // has ended); Run begins the rest afresh.
  struct Loop {
    std::unique_ptr<JournalStorage> storage;
    bool openedOnce = false;        // the storage's first open has made its records
    std::optional<double> lastSum;  // found by the last open
    std::string stream;             // the open file's, which its seals must name
    std::int64_t attemptMs = 0;     // the last open or write, on clock_
    DropNote noteInFlight;          // the records_dropped record of the batch being written
  };
  Loop loop_;

  // What both threads touch: every member under `mutex`. "caller → writer": the caller's
  // thread sets it, the writer's thread reads or takes it; "writer → caller" the other way.
  // A restart after the thread has ended (SwitchStorage) sets the writer's flags back.
  struct Shared {
    mutable std::mutex mutex;
    std::condition_variable wake;  // the writer's thread waits on it: records, stop, switch
    std::condition_variable done;  // callers wait on it: an open, a switch, the thread's end
    QString path;  // the file written: caller before a start, writer's thread at a switch
    FirstOpenRecords firstOpenRecords;  // caller → writer, taken at the first open
    OpenAttempted openAttempted;        // caller → writer, taken at the first attempt
    int attemptsAsked = 0;              // caller: each `attempted` handed over
    int attemptsTold = 0;               // writer: each `attempted` called
    std::deque<JournalRecord> queue;    // caller appends, writer takes (and puts back)
    std::deque<TrendSample> samples;    // caller appends, writer takes (and puts back)
    // Records dropped at the bound, from both threads (Append, and a batch put back); the
    // writer's thread turns them into a records_dropped record.
    std::int64_t dropped = 0;
    WallTime firstDroppedAt;
    WallTime lastDroppedAt;
    bool started = false;   // caller: the thread was started
    bool stopping = false;  // caller → writer: write what is queued and end (writer at a switch)
    std::chrono::steady_clock::time_point stopDeadline;  // caller → writer
    bool discard = false;        // writer: no journal (busy): records go nowhere
    bool finished = false;       // writer → caller: the thread has ended
    bool firstOpenDone = false;  // writer → caller, with firstOpen
    JournalOpened firstOpen;
    JournalState state = JournalState::Off;  // writer → caller, with fault and stateText
    JournalFault fault;
    QString stateText;
    std::int64_t committed = 0;  // writer → caller: the last seq on disk
    // A switch asked for: caller → writer.
    std::unique_ptr<JournalStorage> nextStorage;
    std::deque<JournalRecord> nextQueue;  // appended since, for the new storage
    QString nextPath;
    FirstOpenRecords nextFirstOpenRecords;
    OpenAttempted nextOpenAttempted;
    std::chrono::steady_clock::time_point switchDeadline;
    bool switchDone = false;  // writer → caller, with switchOpened
    JournalOpened switchOpened;
  };
  Shared shared_;
};

}  // namespace ormik

Q_DECLARE_METATYPE(ormik::JournalState)

#include "JournalWriter.h"

#include <algorithm>
#include <cmath>

#include "DayTime.h"
#include "JournalKinds.h"
#include "JournalStateText.h"
#include "JournalTime.h"
#include "QtClock.h"
#include "SumReading.h"

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace ormik {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Records that come in a burst (an alarm episode ending as a batch is read) are gathered
// this long into one transaction: fewer disk flushes, and still far inside the second
// within which a record must be on disk.
constexpr auto kGather = std::chrono::milliseconds(100);

// While a retry is due, the clock is looked at this often (it may be a simulated one).
constexpr std::int64_t kClockLookMs = 50;

// A switch that does not wait still gives the old storage this long to take its queue, as a
// stop does.
constexpr int kSwitchDrainMs = 3000;

// The writer yields the processor to the GUI thread, whose tick must keep its time.
void LowerThisThreadsPriority() {
#ifdef __linux__
  // On Linux a thread has a nice value of its own.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
}

}  // namespace

JournalWriter::JournalWriter(std::unique_ptr<JournalStorage> storage, QString path, WallClock& wall,
                             Clock& clock, Settings settings)
    : wall_(wall), clock_(clock), settings_(settings) {
  qRegisterMetaType<ormik::JournalState>();
  loop_.storage = std::move(storage);
  shared_.path = std::move(path);
  shared_.stateText = JournalStateText(JournalState::Off, {}, shared_.path, 0);
}

JournalWriter::JournalWriter(std::unique_ptr<JournalStorage> storage, QString path, WallClock& wall,
                             Settings settings)
    : wall_(wall),
      systemClock_(std::make_unique<QtClock>()),
      clock_(*systemClock_),
      settings_(settings) {
  qRegisterMetaType<ormik::JournalState>();
  loop_.storage = std::move(storage);
  shared_.path = std::move(path);
  shared_.stateText = JournalStateText(JournalState::Off, {}, shared_.path, 0);
}

std::int64_t JournalWriter::NowMs() {
  return DayTimeMs(clock_.Now());
}

JournalWriter::~JournalWriter() {
  Stop(0);
}

void JournalWriter::StartInBackground(FirstOpenRecords firstOpen, OpenAttempted attempted) {
  {
    std::lock_guard<std::mutex> lock(shared_.mutex);
    if (shared_.started) return;
    shared_.started = true;
    shared_.firstOpenRecords = std::move(firstOpen);
    if (attempted) ++shared_.attemptsAsked;
    shared_.openAttempted = std::move(attempted);
  }
  thread_ = std::thread([this] { Run(); });
}

JournalOpened JournalWriter::Start(int waitMs) {
  StartInBackground();
  std::unique_lock<std::mutex> lock(shared_.mutex);
  shared_.done.wait_for(lock, std::chrono::milliseconds(waitMs),
                        [this] { return shared_.firstOpenDone; });
  return shared_.firstOpen;
}

void JournalWriter::Append(JournalRecord record) {
  {
    std::lock_guard<std::mutex> lock(shared_.mutex);
    if (shared_.discard || shared_.finished) return;
    if (shared_.nextStorage != nullptr) {
      // A switch is under way: what comes now belongs to the new file.
      shared_.nextQueue.push_back(std::move(record));
      if (shared_.nextQueue.size() > settings_.capacity) shared_.nextQueue.pop_front();
      return;
    }
    shared_.queue.push_back(std::move(record));
    while (shared_.queue.size() > settings_.capacity) DropOldest();
  }
  shared_.wake.notify_one();
}

void JournalWriter::AppendSample(const TrendSample& sample) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(shared_.mutex);
    if (shared_.discard || shared_.finished) return;
    shared_.samples.push_back(sample);
    while (shared_.samples.size() > settings_.sampleCapacity) shared_.samples.pop_front();
    wake = SamplesDue();
  }
  if (wake) shared_.wake.notify_one();
}

bool JournalWriter::SamplesDue() const {
  return !shared_.samples.empty() &&
         (shared_.samples.size() >= settings_.sampleBatch || shared_.stopping);
}

bool JournalWriter::WriteSamples() {
  std::vector<TrendSample> batch;
  {
    std::lock_guard<std::mutex> lock(shared_.mutex);
    if (!SamplesDue()) return true;
    batch.assign(shared_.samples.begin(), shared_.samples.end());
    shared_.samples.clear();
  }
  JournalFault fault;
  const std::int64_t keepFrom = batch.back().utcMs - settings_.sampleKeepMs;
  if (loop_.storage->AppendSamples(batch, keepFrom, fault)) return true;
  std::lock_guard<std::mutex> lock(shared_.mutex);
  shared_.samples.insert(shared_.samples.begin(), batch.begin(), batch.end());
  while (shared_.samples.size() > settings_.sampleCapacity) shared_.samples.pop_front();
  return false;
}

std::size_t JournalWriter::Stop(int waitMs) {
  {
    std::lock_guard<std::mutex> lock(shared_.mutex);
    if (!shared_.started || !thread_.joinable()) return shared_.queue.size();
    shared_.stopping = true;
    shared_.stopDeadline = SteadyClock::now() + std::chrono::milliseconds(waitMs);
  }
  shared_.wake.notify_all();
  // The thread gives up at the deadline by itself; only a system call that never
  // returns (a hung network drive) could hold this join longer.
  thread_.join();
  std::lock_guard<std::mutex> lock(shared_.mutex);
  return shared_.queue.size() + shared_.nextQueue.size() +
         static_cast<std::size_t>(shared_.dropped);
}

JournalOpened JournalWriter::SwitchStorage(std::unique_ptr<JournalStorage> storage, QString path,
                                           int waitMs, FirstOpenRecords firstOpen,
                                           OpenAttempted attempted) {
  bool restart = false;
  {
    std::lock_guard<std::mutex> lock(shared_.mutex);
    if (!shared_.started) {
      loop_.storage = std::move(storage);  // no thread runs yet
      shared_.path = std::move(path);
      return {};
    }
    restart = shared_.finished;
  }
  if (restart) {
    // The thread has ended (the old journal was busy): begin afresh on the new file.
    if (thread_.joinable()) thread_.join();
    // No thread runs: the loop's storage is the caller's to hand over.
    loop_.storage = std::move(storage);
    {
      std::lock_guard<std::mutex> lock(shared_.mutex);
      shared_.path = std::move(path);
      shared_.started = false;
      shared_.finished = false;
      shared_.discard = false;
      shared_.stopping = false;
      shared_.firstOpenDone = false;
      shared_.firstOpen = {};
      shared_.fault = {};
    }
    StartInBackground(std::move(firstOpen), std::move(attempted));
    if (waitMs <= 0) return {};
    std::unique_lock<std::mutex> lock(shared_.mutex);
    shared_.done.wait_for(lock, std::chrono::milliseconds(waitMs),
                          [this] { return shared_.firstOpenDone; });
    return shared_.firstOpen;
  }
  std::unique_lock<std::mutex> lock(shared_.mutex);
  shared_.nextStorage = std::move(storage);
  shared_.nextPath = std::move(path);
  shared_.nextFirstOpenRecords = std::move(firstOpen);
  if (attempted) ++shared_.attemptsAsked;
  shared_.nextOpenAttempted = std::move(attempted);
  shared_.switchDone = false;
  shared_.switchDeadline =
      SteadyClock::now() + std::chrono::milliseconds(waitMs > 0 ? waitMs : kSwitchDrainMs);
  shared_.wake.notify_all();
  if (waitMs <= 0) return {};
  shared_.done.wait_until(lock, shared_.switchDeadline + std::chrono::milliseconds(waitMs),
                          [this] { return shared_.switchDone || shared_.finished; });
  return shared_.switchDone ? shared_.switchOpened : JournalOpened{};
}

QString JournalWriter::path() const {
  std::lock_guard<std::mutex> lock(shared_.mutex);
  return shared_.path;
}

bool JournalWriter::SwitchDue() const {
  return shared_.nextStorage != nullptr && ((shared_.queue.empty() && shared_.dropped == 0) ||
                                            SteadyClock::now() >= shared_.switchDeadline);
}

bool JournalWriter::SwitchNow() {
  {
    std::lock_guard<std::mutex> lock(shared_.mutex);
    shared_.stopping = true;  // the old file's samples go now
  }
  WriteSamples();
  loop_.storage->Close();
  {
    std::lock_guard<std::mutex> lock(shared_.mutex);
    shared_.stopping = false;
    shared_.samples.clear();
    loop_.storage = std::move(shared_.nextStorage);
    shared_.path = shared_.nextPath;
    shared_.firstOpenRecords = std::move(shared_.nextFirstOpenRecords);
    shared_.openAttempted = std::move(shared_.nextOpenAttempted);
    for (JournalRecord& record : shared_.nextQueue) shared_.queue.push_back(std::move(record));
    shared_.nextQueue.clear();
  }
  // The new storage's first open gets the records only it can tell, as the first one did.
  loop_.openedOnce = false;
  loop_.stream.clear();
  loop_.attemptMs = NowMs();
  const JournalOpened opened = loop_.storage->Open();
  ApplyOpened(opened);
  TellAttempted(opened);
  QString path;
  {
    std::lock_guard<std::mutex> lock(shared_.mutex);
    shared_.stateText =
        JournalStateText(shared_.state, shared_.fault, shared_.path, shared_.queue.size());
    path = shared_.path;
    shared_.switchOpened = opened;
    shared_.switchDone = true;
  }
  shared_.done.notify_all();
  emit pathChanged(path);
  return opened.ok;
}

JournalState JournalWriter::state() const {
  std::lock_guard<std::mutex> lock(shared_.mutex);
  return shared_.state;
}

QString JournalWriter::stateText() const {
  std::lock_guard<std::mutex> lock(shared_.mutex);
  return shared_.state == JournalState::CannotOpen || shared_.state == JournalState::CannotWrite
             ? JournalStateText(shared_.state, shared_.fault, shared_.path, shared_.queue.size())
             : shared_.stateText;
}

std::size_t JournalWriter::waiting() const {
  std::lock_guard<std::mutex> lock(shared_.mutex);
  return shared_.queue.size();
}

std::int64_t JournalWriter::lastCommittedSeq() const {
  std::lock_guard<std::mutex> lock(shared_.mutex);
  return shared_.committed;
}

void JournalWriter::DropOldest() {
  const JournalRecord& oldest = shared_.queue.front();
  if (shared_.dropped == 0) shared_.firstDroppedAt = oldest.at;
  shared_.lastDroppedAt = oldest.at;
  ++shared_.dropped;
  shared_.queue.pop_front();
}

void JournalWriter::TakeBatch(std::vector<JournalRecord>& batch) {
  std::lock_guard<std::mutex> lock(shared_.mutex);
  if (shared_.dropped > 0) {
    JournalRecord note;
    note.at = wall_.Now();
    note.kind = kind::kRecordsDropped;
    note.fields = {{"count", shared_.dropped},
                   {"first_at", LocalIsoText(shared_.firstDroppedAt)},
                   {"last_at", LocalIsoText(shared_.lastDroppedAt)}};
    batch.push_back(std::move(note));
    loop_.noteInFlight = {shared_.dropped, shared_.firstDroppedAt, shared_.lastDroppedAt};
    shared_.dropped = 0;
  } else {
    loop_.noteInFlight.count = 0;
  }
  const std::size_t take = std::min(shared_.queue.size(), settings_.maxBatch);
  batch.reserve(batch.size() + take);
  for (std::size_t i = 0; i < take; ++i) {
    batch.push_back(std::move(shared_.queue.front()));
    shared_.queue.pop_front();
  }
}

void JournalWriter::PutBack(std::vector<JournalRecord>& batch) {
  std::lock_guard<std::mutex> lock(shared_.mutex);
  // The count of dropped records goes back to the counters, not into the queue: it is
  // made afresh, with any later drops added, when writing works again.
  std::size_t from = 0;
  if (loop_.noteInFlight.count > 0) {
    from = 1;
    if (shared_.dropped == 0) shared_.lastDroppedAt = loop_.noteInFlight.last;
    shared_.dropped += loop_.noteInFlight.count;
    shared_.firstDroppedAt = loop_.noteInFlight.first;
    loop_.noteInFlight.count = 0;
  }
  for (std::size_t i = batch.size(); i > from; --i)
    shared_.queue.push_front(std::move(batch[i - 1]));
  while (shared_.queue.size() > settings_.capacity) DropOldest();
}

void JournalWriter::SetState(JournalState state, const JournalFault& fault) {
  QString text;
  {
    std::lock_guard<std::mutex> lock(shared_.mutex);
    if (state == shared_.state && fault.problem == shared_.fault.problem) return;
    shared_.state = state;
    shared_.fault = fault;
    shared_.stateText = JournalStateText(state, fault, shared_.path, shared_.queue.size());
    text = shared_.stateText;
  }
  emit stateChanged(state, text);
}

bool JournalWriter::WaitToRetry() {
  std::unique_lock<std::mutex> lock(shared_.mutex);
  const bool wasStopping = shared_.stopping;
  // From the failed attempt, not from now: a slow attempt does not push the next one out.
  std::int64_t due = loop_.attemptMs + settings_.retryMs;
  for (;;) {
    if (shared_.stopping) {
      if (SteadyClock::now() >= shared_.stopDeadline) return false;
      if (!wasStopping) return true;  // the stop wants what is queued: try again at once
    }
    const std::int64_t now = NowMs();
    if (now >= due) return true;
    due = std::min(due, now + settings_.retryMs);  // a clock set back stretches nothing
    auto sleep = std::chrono::milliseconds(std::min(due - now, kClockLookMs));
    if (shared_.stopping) {
      sleep = std::min(sleep, std::chrono::duration_cast<std::chrono::milliseconds>(
                                  shared_.stopDeadline - SteadyClock::now()) +
                                  std::chrono::milliseconds(1));
    }
    shared_.wake.wait_for(lock, sleep);
  }
}

bool JournalWriter::OpenStorage(bool first) {
  loop_.attemptMs = NowMs();
  const JournalOpened opened = loop_.storage->Open();
  ApplyOpened(opened);
  if (first) {
    {
      std::lock_guard<std::mutex> lock(shared_.mutex);
      shared_.firstOpen = opened;
      shared_.firstOpenDone = true;
    }
    shared_.done.notify_all();
    TellAttempted(opened);
  }
  return opened.ok;
}

void JournalWriter::TellAttempted(const JournalOpened& opened) {
  OpenAttempted tell;
  {
    std::lock_guard<std::mutex> lock(shared_.mutex);
    tell = std::move(shared_.openAttempted);
    shared_.openAttempted = {};
  }
  if (!tell) return;
  tell(opened);
  {
    std::lock_guard<std::mutex> lock(shared_.mutex);
    ++shared_.attemptsTold;
  }
  shared_.done.notify_all();
}

bool JournalWriter::WaitAttempted(int waitMs) {
  std::unique_lock<std::mutex> lock(shared_.mutex);
  return shared_.done.wait_for(lock, std::chrono::milliseconds(waitMs), [this] {
    return shared_.attemptsTold == shared_.attemptsAsked || shared_.finished;
  }) && shared_.attemptsTold == shared_.attemptsAsked;
}

void JournalWriter::ApplyOpened(const JournalOpened& opened) {
  if (opened.ok) {
    {
      std::lock_guard<std::mutex> lock(shared_.mutex);
      shared_.committed = opened.lastSeq;
    }
    loop_.lastSum = opened.lastSum;
    loop_.stream = opened.stream;
    if (!opened.setAsidePath.isEmpty()) {
      emit notice(JournalSetAsideText(path(), opened.setAsideReason, opened.setAsidePath));
    }
    if (opened.misstored > 0) emit notice(MisstoredRecordsText(opened.misstored));
    emit misstoredCounted(opened.misstored);
    if (!loop_.openedOnce) {
      loop_.openedOnce = true;
      FirstOpenRecords make;
      {
        std::lock_guard<std::mutex> lock(shared_.mutex);
        make = std::move(shared_.firstOpenRecords);
      }
      if (make) {
        std::vector<JournalRecord> first = make(opened);
        std::lock_guard<std::mutex> lock(shared_.mutex);
        for (auto r = first.rbegin(); r != first.rend(); ++r)
          shared_.queue.push_front(std::move(*r));
      }
    }
    SetState(JournalState::Ok, {});
  } else if (opened.fault.problem == JournalProblem::Busy) {
    {
      std::lock_guard<std::mutex> lock(shared_.mutex);
      shared_.discard = true;
      shared_.queue.clear();
    }
    SetState(JournalState::Busy, opened.fault);
  } else {
    SetState(JournalState::CannotOpen, opened.fault);
  }
}

void JournalWriter::DropForeignSeals(std::vector<JournalRecord>& batch) const {
  // A seal asked for before a move to another file seals the old file's head: it belongs
  // there or nowhere.
  batch.erase(std::remove_if(batch.begin(), batch.end(),
                             [this](const JournalRecord& record) {
                               return record.kind == kind::kSeal &&
                                      record.Text("stream") != loop_.stream;
                             }),
              batch.end());
}

bool JournalWriter::WriteBatch() {
  std::vector<JournalRecord> batch;
  TakeBatch(batch);
  // A run's first reading made before the file was open is measured from its last sum now:
  // what was dosed meanwhile is one batch, not a new baseline.
  SettleSumReadings(batch, loop_.lastSum);
  DropForeignSeals(batch);
  if (batch.empty()) return true;
  JournalFault fault;
  loop_.attemptMs = NowMs();
  if (loop_.storage->Append(batch, fault)) {
    const std::int64_t last = batch.back().seq;
    {
      std::lock_guard<std::mutex> lock(shared_.mutex);
      shared_.committed = last;
    }
    SetState(JournalState::Ok, {});
    if (commitObserver_) commitObserver_(loop_.stream, batch);
    emit committed(last);
    return true;
  }
  PutBack(batch);
  SetState(JournalState::CannotWrite, fault);
  return false;
}

void JournalWriter::Run() {
  LowerThisThreadsPriority();
  // Each start of the thread begins its loop afresh on the storage handed over: the first
  // open makes its records again.
  loop_.openedOnce = false;
  loop_.lastSum.reset();
  loop_.stream.clear();
  loop_.attemptMs = 0;
  loop_.noteInFlight = {};
  bool open = OpenStorage(true);
  for (;;) {
    bool switchAsked = false;
    {
      std::lock_guard<std::mutex> lock(shared_.mutex);
      switchAsked = shared_.nextStorage != nullptr && (!open || SwitchDue());
    }
    if (switchAsked) {
      open = SwitchNow();
      continue;
    }
    if (!open) {
      {
        std::lock_guard<std::mutex> lock(shared_.mutex);
        if (shared_.discard) break;
      }
      if (!WaitToRetry()) break;
      open = OpenStorage(false);
      continue;
    }
    {
      std::unique_lock<std::mutex> lock(shared_.mutex);
      shared_.wake.wait(lock, [this] {
        return !shared_.queue.empty() || shared_.dropped > 0 || shared_.stopping || SamplesDue() ||
               SwitchDue();
      });
      if (SwitchDue()) continue;
      if (shared_.queue.empty() && shared_.dropped == 0 && !SamplesDue())
        break;  // stopping, all written
      // A burst of records goes into one transaction; the trend's seconds wait for nothing.
      if (!shared_.queue.empty()) {
        shared_.wake.wait_for(lock, kGather, [this] {
          return shared_.stopping || shared_.queue.size() >= settings_.maxBatch;
        });
      }
    }
    if (WriteBatch() && WriteSamples()) continue;
    {
      std::lock_guard<std::mutex> lock(shared_.mutex);
      // The file went away: open again, which starts a fresh one.
      if (shared_.fault.problem == JournalProblem::FileGone) open = false;
    }
    if (!WaitToRetry()) break;
  }
  loop_.storage->Close();
  {
    std::lock_guard<std::mutex> lock(shared_.mutex);
    shared_.finished = true;
    if (shared_.state == JournalState::Ok) shared_.state = JournalState::Off;
  }
  shared_.done.notify_all();
}

}  // namespace ormik

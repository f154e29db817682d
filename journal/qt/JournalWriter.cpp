#include "JournalWriter.h"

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
    : storage_(std::move(storage)),
      path_(std::move(path)),
      wall_(wall),
      clock_(clock),
      settings_(settings) {
  qRegisterMetaType<ormik::JournalState>();
  stateText_ = JournalStateText(JournalState::Off, {}, path_, 0);
}

JournalWriter::JournalWriter(std::unique_ptr<JournalStorage> storage, QString path, WallClock& wall,
                             Settings settings)
    : storage_(std::move(storage)),
      path_(std::move(path)),
      wall_(wall),
      systemClock_(std::make_unique<QtClock>()),
      clock_(*systemClock_),
      settings_(settings) {
  qRegisterMetaType<ormik::JournalState>();
  stateText_ = JournalStateText(JournalState::Off, {}, path_, 0);
}

std::int64_t JournalWriter::NowMs() {
  return DayTimeMs(clock_.Now());
}

JournalWriter::~JournalWriter() {
  Stop(0);
}

void JournalWriter::StartInBackground(FirstOpenRecords firstOpen, OpenAttempted attempted) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (started_) return;
    started_ = true;
    firstOpenRecords_ = std::move(firstOpen);
    if (attempted) ++attemptsAsked_;
    openAttempted_ = std::move(attempted);
  }
  thread_ = std::thread([this] { Run(); });
}

JournalOpened JournalWriter::Start(int waitMs) {
  StartInBackground();
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return firstOpenDone_; });
  return firstOpen_;
}

void JournalWriter::Append(JournalRecord record) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (discard_ || finished_) return;
    if (nextStorage_ != nullptr) {
      // A switch is under way: what comes now belongs to the new file.
      nextQueue_.push_back(std::move(record));
      if (nextQueue_.size() > settings_.capacity) nextQueue_.pop_front();
      return;
    }
    queue_.push_back(std::move(record));
    while (queue_.size() > settings_.capacity) DropOldest();
  }
  wake_.notify_one();
}

void JournalWriter::AppendSample(const TrendSample& sample) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (discard_ || finished_) return;
    samples_.push_back(sample);
    while (samples_.size() > settings_.sampleCapacity) samples_.pop_front();
    wake = SamplesDue();
  }
  if (wake) wake_.notify_one();
}

bool JournalWriter::SamplesDue() const {
  return !samples_.empty() && (samples_.size() >= settings_.sampleBatch || stopping_);
}

bool JournalWriter::WriteSamples() {
  std::vector<TrendSample> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!SamplesDue()) return true;
    batch.assign(samples_.begin(), samples_.end());
    samples_.clear();
  }
  JournalFault fault;
  const std::int64_t keepFrom = batch.back().utcMs - settings_.sampleKeepMs;
  if (storage_->AppendSamples(batch, keepFrom, fault)) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  samples_.insert(samples_.begin(), batch.begin(), batch.end());
  while (samples_.size() > settings_.sampleCapacity) samples_.pop_front();
  return false;
}

std::size_t JournalWriter::Stop(int waitMs) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_ || !thread_.joinable()) return queue_.size();
    stopping_ = true;
    stopDeadline_ = SteadyClock::now() + std::chrono::milliseconds(waitMs);
  }
  wake_.notify_all();
  // The thread gives up at the deadline by itself; only a system call that never
  // returns (a hung network drive) could hold this join longer.
  thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size() + nextQueue_.size() + static_cast<std::size_t>(dropped_);
}

JournalOpened JournalWriter::SwitchStorage(std::unique_ptr<JournalStorage> storage, QString path,
                                           int waitMs, FirstOpenRecords firstOpen,
                                           OpenAttempted attempted) {
  bool restart = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_) {
      storage_ = std::move(storage);
      path_ = std::move(path);
      return {};
    }
    restart = finished_;
  }
  if (restart) {
    // The thread has ended (the old journal was busy): begin afresh on the new file.
    if (thread_.joinable()) thread_.join();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      storage_ = std::move(storage);
      path_ = std::move(path);
      started_ = false;
      finished_ = false;
      discard_ = false;
      stopping_ = false;
      firstOpenDone_ = false;
      firstOpen_ = {};
      fault_ = {};
    }
    openedOnce_ = false;
    StartInBackground(std::move(firstOpen), std::move(attempted));
    if (waitMs <= 0) return {};
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return firstOpenDone_; });
    return firstOpen_;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  nextStorage_ = std::move(storage);
  nextPath_ = std::move(path);
  nextFirstOpenRecords_ = std::move(firstOpen);
  if (attempted) ++attemptsAsked_;
  nextOpenAttempted_ = std::move(attempted);
  switchDone_ = false;
  switchDeadline_ =
      SteadyClock::now() + std::chrono::milliseconds(waitMs > 0 ? waitMs : kSwitchDrainMs);
  wake_.notify_all();
  if (waitMs <= 0) return {};
  done_.wait_until(lock, switchDeadline_ + std::chrono::milliseconds(waitMs),
                   [this] { return switchDone_ || finished_; });
  return switchDone_ ? switchOpened_ : JournalOpened{};
}

QString JournalWriter::path() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return path_;
}

bool JournalWriter::SwitchDue() const {
  return nextStorage_ != nullptr &&
         ((queue_.empty() && dropped_ == 0) || SteadyClock::now() >= switchDeadline_);
}

bool JournalWriter::SwitchNow() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;  // the old file's samples go now
  }
  WriteSamples();
  storage_->Close();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = false;
    samples_.clear();
    storage_ = std::move(nextStorage_);
    path_ = nextPath_;
    firstOpenRecords_ = std::move(nextFirstOpenRecords_);
    openAttempted_ = std::move(nextOpenAttempted_);
    for (JournalRecord& record : nextQueue_) queue_.push_back(std::move(record));
    nextQueue_.clear();
  }
  // The new storage's first open gets the records only it can tell, as the first one did.
  openedOnce_ = false;
  attemptMs_ = NowMs();
  const JournalOpened opened = storage_->Open();
  ApplyOpened(opened);
  TellAttempted(opened);
  QString path;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stateText_ = JournalStateText(state_, fault_, path_, queue_.size());
    path = path_;
    switchOpened_ = opened;
    switchDone_ = true;
  }
  done_.notify_all();
  emit pathChanged(path);
  return opened.ok;
}

JournalState JournalWriter::state() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

QString JournalWriter::stateText() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_ == JournalState::CannotOpen || state_ == JournalState::CannotWrite
             ? JournalStateText(state_, fault_, path_, queue_.size())
             : stateText_;
}

std::size_t JournalWriter::waiting() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

std::int64_t JournalWriter::lastCommittedSeq() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return committed_;
}

void JournalWriter::DropOldest() {
  const JournalRecord& oldest = queue_.front();
  if (dropped_ == 0) firstDroppedAt_ = oldest.at;
  lastDroppedAt_ = oldest.at;
  ++dropped_;
  queue_.pop_front();
}

void JournalWriter::TakeBatch(std::vector<JournalRecord>& batch) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (dropped_ > 0) {
    JournalRecord note;
    note.at = wall_.Now();
    note.kind = kind::kRecordsDropped;
    note.fields = {{"count", dropped_},
                   {"first_at", LocalIsoText(firstDroppedAt_)},
                   {"last_at", LocalIsoText(lastDroppedAt_)}};
    batch.push_back(std::move(note));
    noteInFlight_ = {dropped_, firstDroppedAt_, lastDroppedAt_};
    dropped_ = 0;
  } else {
    noteInFlight_.count = 0;
  }
  const std::size_t take = std::min(queue_.size(), settings_.maxBatch);
  batch.reserve(batch.size() + take);
  for (std::size_t i = 0; i < take; ++i) {
    batch.push_back(std::move(queue_.front()));
    queue_.pop_front();
  }
}

void JournalWriter::PutBack(std::vector<JournalRecord>& batch) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The count of dropped records goes back to the counters, not into the queue: it is
  // made afresh, with any later drops added, when writing works again.
  std::size_t from = 0;
  if (noteInFlight_.count > 0) {
    from = 1;
    if (dropped_ == 0) lastDroppedAt_ = noteInFlight_.last;
    dropped_ += noteInFlight_.count;
    firstDroppedAt_ = noteInFlight_.first;
    noteInFlight_.count = 0;
  }
  for (std::size_t i = batch.size(); i > from; --i) queue_.push_front(std::move(batch[i - 1]));
  while (queue_.size() > settings_.capacity) DropOldest();
}

void JournalWriter::SetState(JournalState state, const JournalFault& fault) {
  QString text;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state == state_ && fault.problem == fault_.problem) return;
    state_ = state;
    fault_ = fault;
    stateText_ = JournalStateText(state, fault, path_, queue_.size());
    text = stateText_;
  }
  emit stateChanged(state, text);
}

bool JournalWriter::WaitToRetry() {
  std::unique_lock<std::mutex> lock(mutex_);
  const bool wasStopping = stopping_;
  // From the failed attempt, not from now: a slow attempt does not push the next one out.
  std::int64_t due = attemptMs_ + settings_.retryMs;
  for (;;) {
    if (stopping_) {
      if (SteadyClock::now() >= stopDeadline_) return false;
      if (!wasStopping) return true;  // the stop wants what is queued: try again at once
    }
    const std::int64_t now = NowMs();
    if (now >= due) return true;
    due = std::min(due, now + settings_.retryMs);  // a clock set back stretches nothing
    auto sleep = std::chrono::milliseconds(std::min(due - now, kClockLookMs));
    if (stopping_) {
      sleep = std::min(sleep, std::chrono::duration_cast<std::chrono::milliseconds>(
                                  stopDeadline_ - SteadyClock::now()) +
                                  std::chrono::milliseconds(1));
    }
    wake_.wait_for(lock, sleep);
  }
}

bool JournalWriter::OpenStorage(bool first) {
  attemptMs_ = NowMs();
  const JournalOpened opened = storage_->Open();
  ApplyOpened(opened);
  if (first) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      firstOpen_ = opened;
      firstOpenDone_ = true;
    }
    done_.notify_all();
    TellAttempted(opened);
  }
  return opened.ok;
}

void JournalWriter::TellAttempted(const JournalOpened& opened) {
  OpenAttempted tell;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tell = std::move(openAttempted_);
    openAttempted_ = {};
  }
  if (!tell) return;
  tell(opened);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++attemptsTold_;
  }
  done_.notify_all();
}

bool JournalWriter::WaitAttempted(int waitMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return done_.wait_for(lock, std::chrono::milliseconds(waitMs), [this] {
    return attemptsTold_ == attemptsAsked_ || finished_;
  }) && attemptsTold_ == attemptsAsked_;
}

void JournalWriter::ApplyOpened(const JournalOpened& opened) {
  if (opened.ok) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      committed_ = opened.lastSeq;
    }
    lastSum_ = opened.lastSum;
    if (!opened.setAsidePath.isEmpty()) {
      emit notice(JournalSetAsideText(path_, opened.setAsideReason, opened.setAsidePath));
    }
    if (opened.misstored > 0) emit notice(MisstoredRecordsText(opened.misstored));
    emit misstoredCounted(opened.misstored);
    if (!openedOnce_) {
      openedOnce_ = true;
      FirstOpenRecords make;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        make = std::move(firstOpenRecords_);
      }
      if (make) {
        std::vector<JournalRecord> first = make(opened);
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto r = first.rbegin(); r != first.rend(); ++r) queue_.push_front(std::move(*r));
      }
    }
    SetState(JournalState::Ok, {});
  } else if (opened.fault.problem == JournalProblem::Busy) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      discard_ = true;
      queue_.clear();
    }
    SetState(JournalState::Busy, opened.fault);
  } else {
    SetState(JournalState::CannotOpen, opened.fault);
  }
}

bool JournalWriter::WriteBatch() {
  std::vector<JournalRecord> batch;
  TakeBatch(batch);
  // A run's first reading made before the file was open is measured from its last sum now:
  // what was dosed meanwhile is one batch, not a new baseline.
  SettleSumReadings(batch, lastSum_);
  if (batch.empty()) return true;
  JournalFault fault;
  attemptMs_ = NowMs();
  if (storage_->Append(batch, fault)) {
    const std::int64_t last = batch.back().seq;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      committed_ = last;
    }
    SetState(JournalState::Ok, {});
    emit committed(last);
    return true;
  }
  PutBack(batch);
  SetState(JournalState::CannotWrite, fault);
  return false;
}

void JournalWriter::Run() {
  LowerThisThreadsPriority();
  bool open = OpenStorage(true);
  for (;;) {
    bool switchAsked = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      switchAsked = nextStorage_ != nullptr && (!open || SwitchDue());
    }
    if (switchAsked) {
      open = SwitchNow();
      continue;
    }
    if (!open) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (discard_) break;
      }
      if (!WaitToRetry()) break;
      open = OpenStorage(false);
      continue;
    }
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] {
        return !queue_.empty() || dropped_ > 0 || stopping_ || SamplesDue() || SwitchDue();
      });
      if (SwitchDue()) continue;
      if (queue_.empty() && dropped_ == 0 && !SamplesDue()) break;  // stopping, all written
      // A burst of records goes into one transaction; the trend's seconds wait for nothing.
      if (!queue_.empty()) {
        wake_.wait_for(lock, kGather,
                       [this] { return stopping_ || queue_.size() >= settings_.maxBatch; });
      }
    }
    if (WriteBatch() && WriteSamples()) continue;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The file went away: open again, which starts a fresh one.
      if (fault_.problem == JournalProblem::FileGone) open = false;
    }
    if (!WaitToRetry()) break;
  }
  storage_->Close();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    if (state_ == JournalState::Ok) state_ = JournalState::Off;
  }
  done_.notify_all();
}

}  // namespace ormik

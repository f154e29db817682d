#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Clock.h"
#include "JournalRecord.h"
#include "JournalSink.h"
#include "SealProtocol.h"
#include "SealSchedule.h"
#include "WallClock.h"

namespace ormik {

// What the operator is told of sealing: since when records wait unsealed, and why.
struct SealStatus {
  std::optional<WallTime> unsealedSince;  // nothing: seals come
  std::string problem;                    // why the last seal could not be had
  bool operator==(const SealStatus& other) const;
};

// The console's side of sealing. The journal's writer tells it each commit (Committed, on
// the writer's thread: it only queues); a thread of its own asks the sealer for a seal of
// the head when SealSchedule says so, over the socket with a bounded time, checks that the
// reply seals what was asked and is signed by the key it names, and appends it to the
// journal as a `seal` record like any other. Nothing here runs on the thread that polls,
// and no record waits for a seal: the writer stores records whether the sealer answers or
// not, and a seal the writer stores after a move to another file is dropped there.
class JournalSealer {
 public:
  struct Settings {
    std::string socketPath;
    int exchangeTimeoutMs = 1000;
    SealSchedule::Settings schedule;
  };
  // Told each change of the status, on the sealer's thread.
  using StatusChanged = std::function<void(const SealStatus& status)>;

  JournalSealer(JournalSink& journal, Clock& clock, WallClock& wall, Settings settings,
                StatusChanged statusChanged = {});
  ~JournalSealer();
  JournalSealer(const JournalSealer&) = delete;
  JournalSealer& operator=(const JournalSealer&) = delete;

  void Start();
  // Ends the thread; a seal in flight is given up (bounded by the exchange's time).
  void Stop();
  // The writer stored `batch` in the file of `stream` (its last record is the head). Called
  // on the writer's thread.
  void Committed(const std::string& stream, const std::vector<JournalRecord>& batch);
  // Wakes the thread to look at the clock again (tests that move a simulated clock).
  void Wake();

  SealStatus status() const;
  const std::string& socketPath() const { return settings_.socketPath; }

 private:
  void Run();
  // Asks for the seal of `head`; the record to store, or nothing with the problem.
  std::optional<JournalRecord> Seal(const SealSchedule::Head& head, std::string& problem);
  void Tell();
  std::int64_t NowMs();

  JournalSink& journal_;
  Clock& clock_;
  WallClock& wall_;
  const Settings settings_;
  const StatusChanged statusChanged_;

  std::thread thread_;
  // Both threads, under mutex_.
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  SealSchedule schedule_;
  std::string problem_;
  SealStatus told_;
  // The sealer's thread only: the key of the last seal stored in the current stream, so
  // that the first seal of a run in a file, and the first under a new key, carry the key
  // change that began the key's epoch.
  std::string storedKeyStream_;
  std::string storedKey_;
};

}  // namespace ormik

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "WallClock.h"

namespace ormik {

// When the console asks the sealer for a seal of its journal's head: after the first commit
// in a file, after every batch record, and otherwise once the oldest record no seal covers
// is `periodMs` old. A seal
// of the head covers every record before it (the hash chain), so a seal that could not
// be had is made good by the next one: after a failure the schedule tries again every
// `retryMs` while records wait. One request at a time. Pure: the caller tells it the
// commits, the outcomes and the time (milliseconds on the caller's clock).
class SealSchedule {
 public:
  struct Settings {
    std::int64_t periodMs = 60000;
    std::int64_t retryMs = 5000;
  };

  struct Head {
    std::string stream;
    std::int64_t seq = 0;
    std::string hash;
  };

  // What one commit added: `records` that want a seal (every kind but seals), whether a
  // batch was among them, and when the first of them was made.
  struct Commit {
    Head head;
    std::int64_t records = 0;
    bool batch = false;
    WallTime firstAt;
  };

  explicit SealSchedule(Settings settings) : settings_(settings) {}

  // Records reached the disk; `head` now ends the journal. A head of another stream (the
  // console moved to another file) starts afresh: what was asked for the old one is moot.
  void Committed(const Commit& commit, std::int64_t nowMs);
  // The head to seal now, when a seal is due: it is then in flight until Sealed or Failed.
  // Call it before NextDueMs: it also takes in a clock set back.
  std::optional<Head> Due(std::int64_t nowMs);
  // The seal in flight was stored (a result for another stream than the head's is ignored).
  void Sealed(const std::string& stream);
  // The seal in flight could not be had: its records wait for the next.
  void Failed(const std::string& stream, std::int64_t nowMs);

  // When Due may next give a head (nothing: not before the next commit or outcome).
  std::optional<std::int64_t> NextDueMs() const;
  // Since when records wait unsealed, once a seal has failed; nothing while seals come.
  std::optional<WallTime> unsealedSince() const;

 private:
  struct Waiting {
    std::int64_t records = 0;
    bool batch = false;
    WallTime firstAt;
    std::int64_t firstMs = 0;  // on the caller's clock
  };
  static void Merge(Waiting& into, const Waiting& from);

  Settings settings_;
  std::optional<Head> head_;
  Waiting waiting_;                  // committed, not in the seal in flight
  std::optional<Waiting> inFlight_;  // what the seal in flight covers
  std::int64_t retryAtMs_ = 0;
  bool failing_ = false;
};

}  // namespace ormik

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "PlantStore.h"
#include "ReconnectBackoff.h"

namespace ormik {

// Where replication of one journal stands, for the operator's status line.
struct ReplicationState {
  enum class Phase {
    Starting,           // nothing tried yet
    JournalUnreadable,  // the journal's file cannot be read (yet): tried again
    Retrying,           // the database failed: tried again after a wait
    Sending,            // connected, records still to send
    CaughtUp,           // connected, every record of the journal is in the database
    Diverged,           // the database holds a record otherwise: this stream is stopped
  };
  Phase phase = Phase::Starting;
  std::string error;           // JournalUnreadable, Retrying: why
  std::int64_t retryInMs = 0;  // JournalUnreadable, Retrying: the wait before the next try
  // The database's last record of the stream, once it has been read (after a failure, the
  // last known).
  std::optional<std::int64_t> sentSeq;
  std::int64_t localLastSeq = 0;
  // The time of the oldest record not yet in the database (when there is one and it is
  // known).
  std::optional<std::int64_t> oldestUnsentUtcMs;
  std::int64_t divergedAt = 0;  // Diverged: the record

  // Records not yet in the database (0 while sentSeq is unknown).
  std::int64_t Lag() const {
    return sentSeq && localLastSeq > *sentSeq ? localLastSeq - *sentSeq : 0;
  }
};

// The alarm's words for a record of the journal that the database holds otherwise.
std::string DivergenceText(std::int64_t seq);

// Replication of one journal's stream into the plant database, exactly once and in order,
// checked. Where to go on from is read from the database (the stream's highest seq), so a
// new PC or a lost local state resumes without a gap; before sending, the journal's record
// at that seq must have the database's hash. Each page goes in one transaction, a record
// the database holds already compared, never overwritten. Once caught up, the records the
// database held before are walked a page at a time and checked (their hashes, and their
// contents against them), so that a row changed in the database is found. A record the database
// holds otherwise stops the stream for good: its state says Diverged, and the owner raises the
// alarm.
//
// It runs on replication's own thread and blocks it in the store's and the journal's calls;
// time comes from outside (a steady clock in milliseconds), so the core runs in simulated
// time in the tests.
class JournalReplication {
 public:
  struct Settings {
    ScaleIdentity identity;
    std::size_t pageRecords = 500;
    std::size_t pagesPerPass = 4;  // then the owner looks whether to stop
    std::size_t auditRecords = 2000;
    std::int64_t auditPauseMs = 1000;  // between two audit pages
    std::int64_t reauditMs = 24LL * 3600 * 1000;
    std::int64_t touchMs = 60000;  // last_seen kept while nothing is sent
    std::int64_t journalRetryMs = 2000;
    std::int64_t idleMs = 5000;  // the journal looked at this often even without a commit told
  };

  JournalReplication(PlantStore& store, ReplicaJournal& journal, Settings settings,
                     std::uint32_t seed = std::random_device{}());

  // Does what is due at `nowMs`: returns when to come back at the latest (sooner when a
  // commit is told); `nowMs` itself while there is more to send at once.
  std::int64_t Pass(std::int64_t nowMs);

  const ReplicationState& state() const { return state_; }
  // The stream replicated (empty before the journal has named it).
  const std::string& stream() const { return stream_; }

 private:
  // How a step went: on, or which side failed.
  enum class Step { Done, StoreFailed, JournalFailed, Diverged };

  Step Resume(std::int64_t nowMs);
  Step SendPages(std::int64_t nowMs, bool& more);
  Step AuditPage(std::int64_t nowMs);
  // After a step that did not go on: the state, and when to come back.
  std::int64_t Stopped(Step step, std::int64_t nowMs);
  void KnowOldestUnsent();

  PlantStore& store_;
  ReplicaJournal& journal_;
  Settings settings_;
  ReconnectBackoff backoff_;
  ReplicationState state_;
  std::string stream_;
  bool connected_ = false;
  bool resumed_ = false;
  std::int64_t retryAtMs_ = 0;
  std::int64_t lastTouchMs_ = 0;
  // The records held before this connection's first page, checked a page at a time.
  std::int64_t auditNext_ = 1;
  std::int64_t auditTo_ = 0;
  std::int64_t auditAtMs_ = 0;
  std::int64_t divergesAt_ = 0;       // the record a step found held otherwise
  std::int64_t oldestKnownFor_ = -1;  // the sentSeq oldestUnsentUtcMs was read for
};

}  // namespace ormik

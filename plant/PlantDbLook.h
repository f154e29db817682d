#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "JournalRecord.h"
#include "LiveScale.h"
#include "WallClock.h"

namespace ormik {

// One journal (stream) of a scale as the plant database holds it: its row of ormik.scales
// and the last record of ormik.records.
struct DbStream {
  std::string stream;
  std::string host;
  std::string port;
  std::int64_t firstSeenMs = 0;  // UTC ms, the database's clock
  std::int64_t lastSeenMs = 0;   // the console's last word
  std::string problem;           // what stops its replication; empty while it goes on
  std::int64_t headSeq = 0;      // its last record here (0: none)
  std::optional<WallTime> headAt;
};

// One scale as the plant database holds it.
struct DbScale {
  std::string name;
  std::vector<DbStream> streams;  // the console's latest word first
  std::optional<JournalRecord> lastBatch;
  // The running order as the latest stream's records leave it; orderKnown is false while
  // they have not been followed.
  std::optional<OrderSnapshot> order;
  bool orderKnown = false;
};

// One look at the database: every scale, and the database's own clock then.
struct DbLook {
  std::vector<DbScale> scales;
  std::int64_t dbNowMs = 0;
};

// The console touches its row at every page and once a minute: a row older than this
// means its replication has stopped.
inline constexpr std::int64_t kReplicationSilentMs = 3 * 60 * 1000;

}  // namespace ormik

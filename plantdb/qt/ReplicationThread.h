#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "JournalReplication.h"
#include "PgPlantStore.h"

namespace ormik {

// What replication tells its owner, on replication's thread: the status line when it
// changes (`notice`: worth a box the first time), and the divergence that stops the
// stream (empty when none, or no longer: after a port switch).
struct ReplicationReport {
  std::string status;
  bool notice = false;
  bool behind = false;                 // the status tells the plant's copy falling behind
  std::optional<std::string> problem;  // told only when it changes
};

// Replication of the console's journal on a thread of its own (std::thread, nice 10 on
// Linux): the plant database's connection, the journal's read-only one, the core between
// them. The GUI thread only hands it word of commits and port switches (a mutex and a
// condition variable, microseconds), so a database that is slow or down never delays a poll
// or a local record. A commit is gathered for a second before the records go, so that a
// burst goes as one page.
class ReplicationThread {
 public:
  struct Settings {
    PgPlantStore::Settings store;
    JournalReplication::Settings replication;  // its identity's port follows port switches
    QString journalPath;
    std::int64_t gatherMs = 1000;
  };
  using Listener = std::function<void(const ReplicationReport&)>;

  ReplicationThread(Settings settings, Listener listener);
  // Ends the thread, waiting at most kStopWaitMs (the statement under way is abandoned);
  // a thread that does not end in time is left to the end of the process.
  ~ReplicationThread();
  ReplicationThread(const ReplicationThread&) = delete;
  ReplicationThread& operator=(const ReplicationThread&) = delete;

  static constexpr int kStopWaitMs = 3000;

  void Start();
  void Committed();
  void Moved(const QString& journalPath, const std::string& port);

 private:
  struct Shared;
  static void Run(std::shared_ptr<Shared> shared);

  std::shared_ptr<Shared> shared_;
  std::thread thread_;
  bool started_ = false;
};

}  // namespace ormik

/*
 * Runs the journal's replication into the plant database on a background thread and turns each
 * pass into at most a few reports for the listener. The owner's calls only set flags in a shared
 * block under its mutex and wake the thread. The loop in Run takes those flags, makes one pass
 * with the lock released, compares the outcome with what it last told, then sleeps until the next
 * pass is due, a commit, a journal switch or the stop. The shared block is owned jointly, so it
 * outlives the owner if the thread is still busy at exit.
 */
#include "ReplicationThread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDateTime>
#include <QLoggingCategory>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "DbWorker.h"
#include "JournalReplicaSource.h"
#include "ReplicationStatus.h"

namespace ormik {

namespace {

Q_LOGGING_CATEGORY(lcPlantDb, "ormik.plantdb", QtInfoMsg)

std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Replication yields the processor to the GUI thread, whose tick must keep its time.
void LowerThisThreadsPriority() {
#ifdef __linux__
  // Linux keeps the nice value per thread, so giving the thread's own id leaves the GUI thread's
  // priority alone. A failure is ignored: replication then runs at normal priority.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
}

// A journal that cannot be read is told only when it lasts: at a start the writer's thread is
// still making or opening it.
constexpr std::int64_t kTellJournalWaitMs = 5000;

}  // namespace

struct ReplicationThread::Shared : DbWorkerLink {
  // Settings and listener are set before the thread starts and only read by it, so they need no
  // lock; the four fields after them are touched only under the mutex.
  Settings settings;
  Listener listener;
  bool committed = false;
  bool moved = false;
  QString movedPath;
  std::string movedPort;
};

ReplicationThread::ReplicationThread(Settings settings, Listener listener)
    : shared_(std::make_shared<Shared>()) {
  shared_->settings = std::move(settings);
  shared_->listener = std::move(listener);
}

ReplicationThread::~ReplicationThread() {
  if (!started_) return;
  // A call that does not return (a name lookup that hangs) is left to the end of the process.
  if (!EndDbWorker(thread_, *shared_, kStopWaitMs)) {
    qCWarning(lcPlantDb) << "replication still busy at exit";
  }
}

void ReplicationThread::Start() {
  // A second call must stop here: assigning to a std::thread that is still joinable ends the
  // program.
  if (started_) return;
  started_ = true;
  thread_ = std::thread(&ReplicationThread::Run, shared_);
}

void ReplicationThread::Committed() {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  // A flag, not a count: several commits before the thread looks make one pass.
  shared_->committed = true;
  shared_->changed.notify_all();
}

void ReplicationThread::Moved(const QString& journalPath, const std::string& port) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  // If two switches come before the thread looks, the later path and port win.
  shared_->moved = true;
  shared_->movedPath = journalPath;
  shared_->movedPort = port;
  shared_->changed.notify_all();
}

void ReplicationThread::Run(std::shared_ptr<Shared> shared) {
  LowerThisThreadsPriority();
  const Settings& settings = shared->settings;
  JournalReplication::Settings replicationSettings = settings.replication;
  QString path = settings.journalPath;
  {
    // The store is declared outside the loop, so a port switch keeps the database connection and
    // replaces only the journal's side.
    PgPlantStore store(settings.store, shared->wakeFd());
    std::unique_ptr<JournalReplicaSource> source;
    std::unique_ptr<JournalReplication> replication;
    std::string lastStatus;
    bool lastBehind = false;
    std::string lastLogged;
    std::optional<std::string> lastProblem;
    std::set<std::string> told;  // each fault is worth a box once
    bool warned = false;
    std::optional<std::int64_t> unreadableSince;
    std::unique_lock<std::mutex> lock(shared->mutex);
    while (!shared->stopping) {
      if (shared->moved) {
        shared->moved = false;
        path = shared->movedPath;
        replicationSettings.identity.port = shared->movedPort;
        // The replication goes before the source it holds a reference to. Both are made anew
        // below, with the new path and port.
        replication.reset();
        source.reset();
        unreadableSince.reset();
      }
      // Cleared before the pass, not after it, so that a commit arriving during the pass is still
      // seen by the wait below.
      shared->committed = false;
      lock.unlock();
      if (!replication) {
        source = std::make_unique<JournalReplicaSource>(path);
        replication = std::make_unique<JournalReplication>(store, *source, replicationSettings);
      }
      const std::int64_t next = replication->Pass(SteadyMs());
      lock.lock();
      if (shared->stopping) break;  // a wait cut short by the stop is no fault to tell
      lock.unlock();
      const ReplicationState& state = replication->state();
      if (state.phase != ReplicationState::Phase::JournalUnreadable) {
        unreadableSince.reset();
      } else if (!unreadableSince) {
        unreadableSince = SteadyMs();
      }
      // With the journal unreadable since 10000 ms, a pass at 14999 is still quiet and one at
      // 15000 is not.
      const bool quiet = unreadableSince && SteadyMs() - *unreadableSince < kTellJournalWaitMs;
      ReplicationReport report;
      const std::int64_t wallNowMs = QDateTime::currentMSecsSinceEpoch();
      report.status = ReplicationStatusText(state, settings.store.place, wallNowMs);
      report.behind = ReplicationBehind(state, wallNowMs);
      const bool fault = state.phase == ReplicationState::Phase::Retrying ||
                         state.phase == ReplicationState::Phase::JournalUnreadable;
      report.notice = fault && told.insert(state.error).second;
      const std::string problem = state.phase == ReplicationState::Phase::Diverged
                                      ? DivergenceText(state.divergedAt)
                                      : std::string();
      if (problem != lastProblem) {
        report.problem = problem;
        lastProblem = problem;
      }
      if (!quiet &&
          (report.status != lastStatus || report.behind != lastBehind || report.problem)) {
        lastBehind = report.behind;
        lastStatus = report.status;
        // The trace tells each change of state, not each change of the lag.
        const std::string stateKey = std::to_string(static_cast<int>(state.phase)) + state.error;
        if (stateKey != lastLogged) {
          lastLogged = stateKey;
          qCInfo(lcPlantDb).noquote() << QString::fromStdString(report.status);
        }
        shared->listener(report);
      }
      if (!warned && store.connection().connected()) {
        warned = true;
        const PgConnection& connection = store.connection();
        const std::string warning = PlainPasswordWarning(
            connection.host(), connection.usedPassword(), connection.sslInUse());
        if (!warning.empty()) {
          qCWarning(lcPlantDb).noquote() << QString::fromStdString(warning);
          shared->listener(ReplicationReport{warning, true, false, std::nullopt});
          lastStatus.clear();  // the state's line again after the warning's
        }
      }
      lock.lock();
      // The pass gives its next time in SteadyMs milliseconds, so it converts straight back to a
      // point on the same clock.
      const auto until = [&] {
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(next));
      };
      // The condition is tested before sleeping, so a flag set while the lock was released is not
      // missed.
      shared->changed.wait_until(
          lock, until(), [&] { return shared->stopping || shared->moved || shared->committed; });
      // A commit's records go a little later, together with those that follow it.
      if (shared->committed && !shared->stopping && !shared->moved) {
        // Further commits do not restart this wait. A commit seen at 5000 with 1000 ms to gather
        // goes at 6000, or at 5400 if the next pass was due then.
        const auto gathered =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(settings.gatherMs);
        shared->changed.wait_until(lock, std::min(gathered, until()),
                                   [&] { return shared->stopping || shared->moved; });
      }
    }
  }
  // Told only after the inner block has closed the database connection and the journal and
  // released the mutex.
  shared->Finished();
}

}  // namespace ormik

#include "PlantDbPoller.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "PlantDbReads.h"

namespace ormik {

namespace {

// Whatever a look still waits for at the end is abandoned after this.
constexpr int kStopWaitMs = 3000;

}  // namespace

struct PlantDbPoller::Shared {
  Settings settings;
  // A byte written here ends the connection's wait for the database.
  int wakeRead = -1;
  int wakeWrite = -1;
  std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;
  bool lookNow = false;
  bool finished = false;

  ~Shared() {
    if (wakeRead >= 0) ::close(wakeRead);
    if (wakeWrite >= 0) ::close(wakeWrite);
  }
};

PlantDbPoller::PlantDbPoller(Settings settings, QObject* parent)
    : QObject(parent), place_(settings.access.place), shared_(std::make_shared<Shared>()) {
  shared_->settings = std::move(settings);
  int fds[2] = {-1, -1};
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    shared_->wakeRead = fds[0];
    shared_->wakeWrite = fds[1];
  }
}

PlantDbPoller::~PlantDbPoller() {
  if (!thread_.joinable()) return;
  std::unique_lock<std::mutex> lock(shared_->mutex);
  shared_->stopping = true;
  shared_->changed.notify_all();
  if (shared_->wakeWrite >= 0) (void)!::write(shared_->wakeWrite, "x", 1);
  const bool ended = shared_->changed.wait_for(lock, std::chrono::milliseconds(kStopWaitMs),
                                               [this] { return shared_->finished; });
  lock.unlock();
  if (ended) {
    thread_.join();
  } else {
    // A call that never returns (a name lookup that hangs) must not hang the window's
    // closing: the thread keeps what it shares and ends with the process.
    thread_.detach();
  }
}

void PlantDbPoller::Start() {
  if (thread_.joinable()) return;
  thread_ = std::thread(&PlantDbPoller::Run, shared_, QPointer<PlantDbPoller>(this));
}

void PlantDbPoller::LookNow() {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->lookNow = true;
  shared_->changed.notify_all();
}

void PlantDbPoller::Run(std::shared_ptr<Shared> shared, QPointer<PlantDbPoller> target) {
  // Answers cross to the application's thread and are dropped there once the poller is
  // gone (the pointer is only ever looked at on that thread).
  const auto post = [target](auto call) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [target, call] {
          if (!target.isNull()) call(*target);
        },
        Qt::QueuedConnection);
  };
  const Settings& settings = shared->settings;
  {
    PgConnection db(shared->wakeRead);
    OrderTrails trails;
    bool warned = false;
    std::unique_lock<std::mutex> lock(shared->mutex);
    while (!shared->stopping) {
      shared->lookNow = false;
      lock.unlock();
      std::string error;
      std::string warning;
      std::optional<DbLook> look;
      if (db.connected() ||
          ConnectPlantDb(db, settings.access, settings.connectTimeoutMs, error, &warning)) {
        look = ReadPlantLook(db, trails, settings.statementTimeoutMs, error);
      }
      lock.lock();
      if (shared->stopping) break;  // a wait cut short by the stop is no failure to tell
      lock.unlock();
      if (!warning.empty() && !warned) {
        warned = true;
        post([text = QString::fromStdString(warning)](PlantDbPoller& p) { emit p.warned(text); });
      }
      if (look) {
        post([look = std::move(*look)](PlantDbPoller& p) { emit p.looked(look); });
      } else {
        // The next look starts from a fresh connection and follows the orders afresh.
        db.Close();
        trails.clear();
        post([why = QString::fromStdString(error)](PlantDbPoller& p) { emit p.failed(why); });
      }
      lock.lock();
      shared->changed.wait_for(lock, std::chrono::milliseconds(settings.intervalMs),
                               [&shared] { return shared->stopping || shared->lookNow; });
    }
    shared->finished = true;
  }
  shared->changed.notify_all();
}

}  // namespace ormik

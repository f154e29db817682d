#include "PlantDbPoller.h"

#include <QCoreApplication>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "DbWorker.h"
#include "PlantDbReads.h"

namespace ormik {

namespace {

// Whatever a look still waits for at the end is abandoned after this.
constexpr int kStopWaitMs = 3000;

}  // namespace

struct PlantDbPoller::Shared : DbWorkerLink {
  Settings settings;
  bool lookNow = false;  // under `mutex`
};

PlantDbPoller::PlantDbPoller(Settings settings, QObject* parent)
    : QObject(parent), place_(settings.access.place), shared_(std::make_shared<Shared>()) {
  shared_->settings = std::move(settings);
}

// A window closing never waits on the database for more than a moment.
PlantDbPoller::~PlantDbPoller() {
  EndDbWorker(thread_, *shared_, kStopWaitMs);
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
    PgConnection db(shared->wakeFd());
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
  }
  shared->Finished();
}

}  // namespace ormik

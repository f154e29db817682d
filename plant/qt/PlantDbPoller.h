#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <thread>

#include "PlantDbAccess.h"
#include "PlantDbLook.h"

namespace ormik {

// Looks at the plant database every few seconds on a thread of its own, with a connection
// of its own, every wait bounded: a database that is slow, down or gone never holds the
// window. Each look is told on the owner's (GUI) thread; a look that fails says why, and the
// next is tried at the next interval. Ending it ends any wait for the database at once.
class PlantDbPoller : public QObject {
  Q_OBJECT

 public:
  struct Settings {
    PlantDbAccess access;
    int intervalMs = 5000;
    int connectTimeoutMs = 5000;
    int statementTimeoutMs = 5000;
  };

  explicit PlantDbPoller(Settings settings, QObject* parent = nullptr);
  ~PlantDbPoller() override;
  PlantDbPoller(const PlantDbPoller&) = delete;
  PlantDbPoller& operator=(const PlantDbPoller&) = delete;

  void Start();
  // Looks again as soon as the look under way ends, not after the interval.
  void LookNow();
  const std::string& place() const { return place_; }

 signals:
  void looked(const ormik::DbLook& look);
  void failed(const QString& why);
  // Worth telling once: the password went to another machine without TLS.
  void warned(const QString& text);

 private:
  struct Shared;
  static void Run(std::shared_ptr<Shared> shared, QPointer<PlantDbPoller> target);

  std::string place_;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace ormik

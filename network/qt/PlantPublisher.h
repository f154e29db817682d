#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <QtPlugin>
#include <memory>
#include <string>

#include "ConsoleEvents.h"
#include "MqttPublisherSettings.h"
#include "WallClock.h"

namespace ormik {

// The plant network's publisher as the program sees it. It lives in a module of its own
// (a Qt plugin), opened only when --mqtt is given, so that a console that does not publish
// never loads libmosquitto, TLS and Qt Network (some 3 MB of memory at start). Only the
// interfaces below cross the module's edge.
class PlantPublisher : public ConsoleEvents {
 public:
  virtual void Start() = 0;
  // Publishes "offline" and disconnects cleanly.
  virtual void Stop() = 0;
  virtual void LinkChanged(const std::string& state, const std::string& text) = 0;
  virtual void JournalCommitted(qint64 lastSeq) = 0;
};

// Where the publisher tells its state in plain words; `notice` when the operator should be
// told.
class PlantPublisherStatus {
 public:
  virtual ~PlantPublisherStatus() = default;
  virtual void PublisherStatusChanged(const QString& text, bool notice) = 0;
};

// What the module's plugin object offers: the publisher, made on the calling thread.
class PlantPublisherFactory {
 public:
  virtual ~PlantPublisherFactory() = default;
  virtual std::unique_ptr<PlantPublisher> MakePublisher(const MqttPublisherSettings& settings,
                                                        WallClock& clock,
                                                        PlantPublisherStatus& status) = 0;
};

}  // namespace ormik

// The interface's name and version: a module built against another one is refused.
#define ORMIK_PLANT_PUBLISHER_FACTORY_IID "ru.ormik.console.PlantPublisherFactory/1"
Q_DECLARE_INTERFACE(ormik::PlantPublisherFactory, ORMIK_PLANT_PUBLISHER_FACTORY_IID)

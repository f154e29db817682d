#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <string>

#include "ConsoleEvents.h"
#include "JournalRules.h"
#include "MqttPublisherSettings.h"
#include "WallClock.h"

namespace ormik {

// The plant network's publisher as the program sees it. It lives in a module of its own,
// opened only when --mqtt is given, so that a console that does not publish never loads
// libmosquitto, TLS and Qt Network (some 3 MB of memory at start). Plain virtual calls and a
// callback cross the module's edge, nothing else.
class PlantPublisher : public ConsoleEvents {
 public:
  // The publisher's state in plain words; `notice` when the operator should be told.
  using StatusHandler = std::function<void(const QString& text, bool notice)>;

  virtual void Start() = 0;
  // Publishes "offline" and disconnects cleanly.
  virtual void Stop() = 0;
  virtual void LinkChanged(const std::string& state, const std::string& text) = 0;
  virtual void JournalCommitted(qint64 lastSeq) = 0;
  // The console moved to another port; `journalPath` is its journal now (empty: none).
  virtual void PortSwitched(const JournalRules::PortSwitch& change, const QString& journalPath) = 0;
};

// The module's one entry point, looked up by this name.
constexpr const char* kMakePlantPublisherSymbol = "ormik_make_plant_publisher";
using MakePlantPublisher = PlantPublisher* (*)(const MqttPublisherSettings& settings,
                                               WallClock& clock,
                                               PlantPublisher::StatusHandler onStatus);

}  // namespace ormik

// The module that holds the MQTT publisher (libmosquitto, TLS, Qt Network), opened by the
// program only when it publishes.
#include <QObject>
#include <utility>

#include "MqttPublisher.h"
#include "PlantPublisher.h"

namespace ormik {
namespace {

class ModulePublisher : public PlantPublisher {
 public:
  ModulePublisher(const MqttPublisherSettings& settings, WallClock& clock, StatusHandler onStatus)
      : publisher_(settings, clock) {
    QObject::connect(&publisher_, &MqttPublisher::statusChanged, &publisher_,
                     [onStatus = std::move(onStatus)](const QString& text, bool notice) {
                       onStatus(text, notice);
                     });
  }
  void Start() override { publisher_.Start(); }
  void Stop() override { publisher_.Stop(); }
  void LinkChanged(const std::string& state, const std::string& text) override {
    publisher_.LinkChanged(state, text);
  }
  void JournalCommitted(qint64 lastSeq) override { publisher_.JournalCommitted(lastSeq); }
  void PortSwitched(const JournalRules::PortSwitch& change, const QString& journalPath) override {
    publisher_.PortSwitched(change, journalPath);
  }
  void Report(const ConsoleEvent& event) override { publisher_.Report(event); }

 private:
  MqttPublisher publisher_;
};

}  // namespace
}  // namespace ormik

extern "C" Q_DECL_EXPORT ormik::PlantPublisher* ormik_make_plant_publisher(
    const ormik::MqttPublisherSettings& settings, ormik::WallClock& clock,
    ormik::PlantPublisher::StatusHandler onStatus) {
  return new ormik::ModulePublisher(settings, clock, std::move(onStatus));
}

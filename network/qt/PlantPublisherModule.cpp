// The module that holds the MQTT publisher (libmosquitto, TLS, Qt Network), opened by the
// program only when it publishes.
#include <QObject>

#include "MqttPublisher.h"
#include "PlantPublisher.h"

namespace ormik {
namespace {

class ModulePublisher : public PlantPublisher {
 public:
  ModulePublisher(const MqttPublisherSettings& settings, WallClock& clock,
                  PlantPublisherStatus& status)
      : publisher_(settings, clock) {
    QObject::connect(&publisher_, &MqttPublisher::statusChanged, &publisher_,
                     [status = &status](const QString& text, bool notice) {
                       status->PublisherStatusChanged(text, notice);
                     });
  }
  void Start() override { publisher_.Start(); }
  void Stop() override { publisher_.Stop(); }
  void LinkChanged(const std::string& state, const std::string& text) override {
    publisher_.LinkChanged(state, text);
  }
  void JournalCommitted(qint64 lastSeq) override { publisher_.JournalCommitted(lastSeq); }
  void Report(const ConsoleEvent& event) override { publisher_.Report(event); }

 private:
  MqttPublisher publisher_;
};

}  // namespace

// The module's plugin object, found by QPluginLoader through its metadata.
class MqttPublisherPlugin : public QObject, public PlantPublisherFactory {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID ORMIK_PLANT_PUBLISHER_FACTORY_IID)
  Q_INTERFACES(ormik::PlantPublisherFactory)

 public:
  std::unique_ptr<PlantPublisher> MakePublisher(const MqttPublisherSettings& settings,
                                                WallClock& clock,
                                                PlantPublisherStatus& status) override {
    return std::make_unique<ModulePublisher>(settings, clock, status);
  }
};

}  // namespace ormik

#include "PlantPublisherModule.moc"

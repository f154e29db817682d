// The module that holds the Modbus TCP server (Qt SerialBus, Qt Network), opened by the
// program only when it serves.
#include <QObject>
#include <utility>

#include "ModbusScaleServer.h"
#include "ScaleModbusModule.h"

namespace ormik {

class ScaleModbusPlugin : public QObject, public ScaleModbusModule {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID ORMIK_SCALE_MODBUS_MODULE_IID)
  Q_INTERFACES(ormik::ScaleModbusModule)

 public:
  std::unique_ptr<ScaleModbusServer> MakeServer(
      const ModbusServerSettings& settings, ScaleModbusServer::StatusHandler onStatus) override {
    return std::make_unique<ModbusScaleServer>(settings, std::move(onStatus));
  }
};

}  // namespace ormik

#include "ScaleModbusPlugin.moc"

#pragma once

#include <QString>
#include <QtPlugin>
#include <functional>
#include <memory>

#include "ConsoleEvents.h"

namespace ormik {

struct ModbusServerSettings {
  QString address = QStringLiteral("127.0.0.1");
  quint16 port = 0;
  // The journal whose batch records are counted; empty without one (the server then runs
  // the journal's rules itself, from the start).
  QString journalPath;
  // Clients served at once (the modbus-clients setting).
  int maxClients = 32;
};

// The Modbus TCP server as the program sees it: fed the console's events, its ticks, the
// link's and the journal's state; it answers SCADA systems and PLCs on the event loop.
class ScaleModbusServer : public ConsoleEvents {
 public:
  // The server's state in plain Russian; `notice` when the operator should be told.
  using StatusHandler = std::function<void(const QString& text, bool notice)>;

  // Listens; false, with the reason given to the status handler, when it cannot.
  virtual bool Start() = 0;
  // Called once per tick of the console, after its own.
  virtual void Tick() = 0;
  virtual void LinkChanged(bool up) = 0;
  virtual void JournalChanged(bool writing) = 0;
  // The journal has records up to `lastSeq` on disk (or has opened): its batch records are
  // counted again, off the GUI thread.
  virtual void JournalCommitted(qint64 lastSeq) = 0;
  // The journal moved to another file (a port switch): counted from its first record.
  virtual void JournalMoved(const QString& path) = 0;
};

// The module's one entry point (libormik-modbus.so, a Qt plugin): it lives apart so that
// a console without --modbus never maps Qt SerialBus and Qt Network.
class ScaleModbusModule {
 public:
  virtual ~ScaleModbusModule() = default;
  virtual std::unique_ptr<ScaleModbusServer> MakeServer(
      const ModbusServerSettings& settings, ScaleModbusServer::StatusHandler onStatus) = 0;
};

}  // namespace ormik

#define ORMIK_SCALE_MODBUS_MODULE_IID "ru.ormik.console.ScaleModbusModule/1.1"
Q_DECLARE_INTERFACE(ormik::ScaleModbusModule, ORMIK_SCALE_MODBUS_MODULE_IID)

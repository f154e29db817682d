#pragma once

#include <QElapsedTimer>
#include <QThread>
#include <memory>

#include "ReadOnlyModbusServer.h"
#include "ScaleModbusModule.h"
#include "ScaleRegisters.h"

namespace ormik {

// The server of the module: the register map kept from the console's events, served by
// Qt's Modbus TCP server on the event loop, the journal's batches counted on a thread of
// their own at the start.
class ModbusScaleServer : public ScaleModbusServer {
 public:
  ModbusScaleServer(const ModbusServerSettings& settings, StatusHandler onStatus);
  // Waits for the journal's count, when it is still running.
  ~ModbusScaleServer() override;

  bool Start() override;
  void Tick() override { registers_.Tick(); }
  void LinkChanged(bool up) override { registers_.LinkChanged(up); }
  void JournalChanged(bool writing) override { registers_.JournalChanged(writing); }
  void Report(const ConsoleEvent& event) override { registers_.Report(event); }

  const ModbusRegisterMap& map() const { return registers_.map(); }

 private:
  class ElapsedClock : public SteadyClock {
   public:
    ElapsedClock() { timer_.start(); }
    std::int64_t NowMs() override { return timer_.elapsed(); }

   private:
    QElapsedTimer timer_;
  };

  void CountJournal();

  ModbusServerSettings settings_;
  StatusHandler onStatus_;
  ElapsedClock clock_;
  ScaleRegisters registers_;
  ReadOnlyModbusServer server_;
  std::unique_ptr<QThread> counter_;
};

}  // namespace ormik

#pragma once

#include <QElapsedTimer>
#include <QThread>
#include <memory>

#include "JournalBatchFollower.h"
#include "OrderFollow.h"
#include "ReadOnlyModbusServer.h"
#include "ScaleModbusModule.h"
#include "ScaleRegisters.h"

namespace ormik {

// The server of the module: the register map kept from the console's events, served by
// Qt's Modbus TCP server on the event loop; the journal's batch records counted, and its
// running order followed, on a thread of their own as the journal commits them.
class ModbusScaleServer : public ScaleModbusServer {
 public:
  ModbusScaleServer(const ModbusServerSettings& settings, StatusHandler onStatus);
  // Waits for a count still running, at most kCounterStopMs; a count that takes longer (a
  // file that does not answer) is left to the end of the process, said in the log.
  ~ModbusScaleServer() override;

  static constexpr int kCounterStopMs = 3000;

  bool Start() override;
  void Tick() override { registers_.Tick(); }
  void LinkChanged(bool up) override { registers_.LinkChanged(up); }
  void JournalChanged(bool writing) override { registers_.JournalChanged(writing); }
  void JournalCommitted(qint64 lastSeq) override;
  void JournalMoved(const QString& path) override;
  void Report(const ConsoleEvent& event) override { registers_.Report(event); }

  const ModbusRegisterMap& map() const { return registers_.map(); }
  const ReadOnlyModbusServer& server() const { return server_; }

 private:
  class ElapsedClock : public SteadyClock {
   public:
    ElapsedClock() { timer_.start(); }
    std::int64_t NowMs() override { return timer_.elapsed(); }

   private:
    QElapsedTimer timer_;
  };

  void Count(const std::optional<JournalBatchFollower::Read>& read);
  void Follow(const std::optional<OrderFollower::Read>& read);
  void ReportClients();

  ModbusServerSettings settings_;
  StatusHandler onStatus_;
  QString endpoint_;
  ElapsedClock clock_;
  ScaleRegisters registers_;
  ReadOnlyModbusServer server_;
  JournalBatchFollower follower_;
  OrderFollower orders_;
  // Lives on the GUI thread and takes the counts' answers; left behind, marked, when the
  // counter outlives the server.
  struct Answers : QObject {
    bool serverGone = false;
  };
  std::unique_ptr<QThread> counter_;
  std::unique_ptr<Answers> answers_;
  QObject* countContext_ = nullptr;  // lives on counter_, deleted with it
};

}  // namespace ormik

#pragma once

#include <QObject>
#include <memory>

#include "CommandLine.h"
#include "ConsoleEvents.h"
#include "JournalService.h"
#include "QtErrorReport.h"
#include "ScaleModbusModule.h"

class QMessageBox;

namespace ormik {

class ConsoleProgram;
class QtSerialLink;

// The Modbus TCP server in the program, when --modbus is given: opened from its module
// (ormik-modbus, a Qt plugin), fed the console's events, its ticks, the link's and the
// journal's state; its state in status panel 0's tooltip and, when it cannot serve, in a
// box that blocks nothing. The console polls on whatever becomes of the server.
class ModbusService : public QObject {
  Q_OBJECT

 public:
  ModbusService(const ConsoleOptions& options, ConsoleProgram& program, QtSerialLink& link,
                JournalService& journal);
  ~ModbusService() override;
  ModbusService(const ModbusService&) = delete;
  ModbusService& operator=(const ModbusService&) = delete;

  // Null when there is no server (the module would not open, the address would not).
  ConsoleEvents* events() { return server_.get(); }
  bool serving() const { return server_ != nullptr; }
  QMessageBox* openNotice() const { return notice_.openBox(); }

 private:
  void onStatus(const QString& text, bool notice);

  ConsoleProgram& program_;
  QtErrorReport notice_;
  std::unique_ptr<ScaleModbusServer> server_;
};

}  // namespace ormik

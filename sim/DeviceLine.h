#pragma once

#include <QSerialPort>

#include "SimLine.h"

namespace ormik::sim {

// A real serial port at 4800 8N1, for a simulator on its own PC or across a null modem.
class DeviceLine : public SimLine {
  Q_OBJECT

 public:
  explicit DeviceLine(const QString& device, QObject* parent = nullptr);
  bool Open(QString* error);
  void Write(const std::string& bytes) override;
  QString DeviceName() const override { return port_.portName(); }

 private:
  QSerialPort port_;
};

}  // namespace ormik::sim

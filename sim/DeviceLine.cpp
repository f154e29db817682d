/*
 * Carries the simulator's bytes over a real serial port, whose settings are fixed at construction;
 * after Open() succeeds, input arrives as received signals and Write() sends output.
 */
#include "DeviceLine.h"

namespace ormik::sim {

DeviceLine::DeviceLine(const QString& device, QObject* parent) : SimLine(parent), port_(device) {
  port_.setBaudRate(4800);
  port_.setDataBits(QSerialPort::Data8);
  port_.setParity(QSerialPort::NoParity);
  port_.setStopBits(QSerialPort::OneStop);
  port_.setFlowControl(QSerialPort::NoFlowControl);
  // One signal may carry part of a request or several, since readAll() takes whatever has arrived.
  connect(&port_, &QSerialPort::readyRead, this, [this] {
    const QByteArray bytes = port_.readAll();
    emit received(bytes.toStdString());
  });
}

bool DeviceLine::Open(QString* error) {
  if (port_.open(QIODevice::ReadWrite)) return true;
  if (error) *error = port_.portName() + QStringLiteral(": ") + port_.errorString();
  return false;
}

void DeviceLine::Write(const std::string& bytes) {
  port_.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

}  // namespace ormik::sim

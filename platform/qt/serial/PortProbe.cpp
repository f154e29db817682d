#include "PortProbe.h"

#include <QSerialPort>

#include "DeviceAccess.h"
#include "QtSerialLink.h"

namespace ormik {

PortProbeResult ProbePort(const QString& portName) {
  QSerialPort port(portName);
  port.setBaudRate(QtSerialLink::kBaudRate);
  port.setDataBits(QSerialPort::Data8);
  port.setParity(QSerialPort::NoParity);
  port.setStopBits(QSerialPort::OneStop);
  port.setFlowControl(QSerialPort::NoFlowControl);
  if (port.open(QIODevice::ReadWrite)) {
    port.close();
    return {true, LinkFault::None, {}};
  }
  return {false, ClassifyOpenFailure(portName, port.error()), port.errorString()};
}

}  // namespace ormik

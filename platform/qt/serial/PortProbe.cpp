/*
 * Tries a port once with a temporary QSerialPort and reports either success or a classified fault
 * with Qt's error text.
 */
#include "PortProbe.h"

#include <QSerialPort>
#include <cerrno>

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
  // A call that fails without setting errno would otherwise leave an older error to be taken for
  // this one's.
  errno = 0;
  const bool opened = port.open(QIODevice::ReadWrite);
  const int systemError = errno;  // before anything else can change it
  if (opened) {
    port.close();
    return {true, LinkFault::None, {}};
  }
  return {false, ClassifyOpenFailure(portName, port.error(), systemError, port.errorString()),
          port.errorString()};
}

}  // namespace ormik

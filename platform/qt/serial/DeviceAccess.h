#pragma once

#include <QSerialPort>
#include <QString>

#include "LinkStatus.h"

namespace ormik {

// The device file behind a port name as the user gives it: a path as it is, a bare name
// ("ttyUSB0") under /dev. On Windows, where ports are no files, the name itself.
QString DeviceFilePath(const QString& portName);

// Why opening `portName` failed, from Qt's error and a look at the device file: Qt reports
// both a missing access right and another program's lock as a permission error.
LinkFault ClassifyOpenFailure(const QString& portName, QSerialPort::SerialPortError error);

// How the user gets access to a device the system denied: on Linux, the group that owns the
// device file (usually dialout) and logging in again. Empty when nothing useful can be said.
QString AccessHint(const QString& portName);

}  // namespace ormik

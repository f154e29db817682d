#pragma once

#include <QSerialPort>
#include <QString>

#include "LinkStatus.h"

namespace ormik {

// The device file behind a port name as the user gives it: a path as it is, a bare name
// ("ttyUSB0") under /dev. On Windows, where ports are no files, the name itself.
QString DeviceFilePath(const QString& portName);
// The device file is there (always true on Windows, where ports are no files).
bool DeviceExists(const QString& portName);

// Why opening `portName` failed, from Qt's error and a look at the device file: Qt reports
// both a missing access right and another program's lock as a permission error. It says so
// as well when the program has no descriptor left to open the device's lock file with: the
// C library's error right after the open (`systemError`, errno) or Qt's text tells that
// apart.
LinkFault ClassifyOpenFailure(const QString& portName, QSerialPort::SerialPortError error,
                              int systemError = 0, const QString& errorText = {});

// How the user gets access to a device the system denied, on Linux. When the group that owns
// the device file may read and write it (dialout, as a rule), joining that group and
// logging in again; never a group without those rights, and never root's. Otherwise a udev
// rule that gives the device to dialout. Empty when the device does not exist. Names from
// outside go into the commands only when they are plain names.
QString AccessHint(const QString& portName);

}  // namespace ormik

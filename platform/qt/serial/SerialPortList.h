#pragma once

#include <QList>
#include <QString>

namespace ormik {

// One serial port of this computer, as the operator is shown it when choosing the port.
struct SerialPortEntry {
  QString device;  // the system's name for it: /dev/ttyUSB0, COM3
  QString description;
  QString manufacturer;
  QString serialNumber;
  QString usbIds;      // vendor and product as "0403:6001"; empty when not on USB
  QString stablePath;  // a name that survives replugging (/dev/serial/by-id/...), if any
};

// Where Linux keeps stable names of USB serial adapters, by maker, model and serial number.
QString DefaultStableNamesFolder();

// The serial ports the system knows, with their stable names from `stableNamesFolder`.
QList<SerialPortEntry> ListSerialPorts(
    const QString& stableNamesFolder = DefaultStableNamesFolder());

// The link in `stableNamesFolder` that leads to `device`, or empty.
QString StablePathFor(const QString& device, const QString& stableNamesFolder);

// Whether two port names reach the same device (a stable link and the device it leads to).
bool SameDevice(const QString& a, const QString& b);

}  // namespace ormik

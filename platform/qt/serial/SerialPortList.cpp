/*
 * Lists the computer's serial ports and matches the different names one device can have. Names are
 * compared by resolving them to canonical file paths, so a stable link and the device it leads to
 * end up as the same string. The listing takes the ports from Qt and looks up a stable link for
 * each in the given folder.
 */
#include "SerialPortList.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include "DeviceAccess.h"

namespace ormik {

namespace {

QString UsbIds(const QSerialPortInfo& info) {
  if (!info.hasVendorIdentifier() || !info.hasProductIdentifier()) return {};
  // Padded to four digits, so an id of 0x403 reads 0403.
  const auto hex4 = [](quint16 id) { return QString::number(id, 16).rightJustified(4, u'0'); };
  return hex4(info.vendorIdentifier()) + u':' + hex4(info.productIdentifier());
}

QString CanonicalDevice(const QString& portName) {
  const QString path = DeviceFilePath(portName);
  const QString canonical = QFileInfo(path).canonicalFilePath();
  // A device that is unplugged has no canonical path; the plain path stands in, so names can still
  // be compared.
  return canonical.isEmpty() ? path : canonical;
}

}  // namespace

QString DefaultStableNamesFolder() {
#ifdef Q_OS_LINUX
  return QStringLiteral("/dev/serial/by-id");
#else
  return {};  // other systems have no such folder
#endif
}

QString StablePathFor(const QString& device, const QString& stableNamesFolder) {
  if (stableNamesFolder.isEmpty()) return {};
  const QString target = CanonicalDevice(device);
  const QDir folder(stableNamesFolder);
  // QDir::System is needed because device nodes are not regular files. Sorting by name keeps the
  // choice repeatable when several links lead to one device.
  for (const QFileInfo& link : folder.entryInfoList(QDir::System | QDir::Files, QDir::Name)) {
    if (link.isSymLink() && link.canonicalFilePath() == target) return link.absoluteFilePath();
  }
  return {};
}

QList<SerialPortEntry> ListSerialPorts(const QString& stableNamesFolder) {
  QList<SerialPortEntry> entries;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    entries.append({info.systemLocation(), info.description(), info.manufacturer(),
                    info.serialNumber(), UsbIds(info),
                    StablePathFor(info.systemLocation(), stableNamesFolder)});
  }
  return entries;
}

bool SameDevice(const QString& a, const QString& b) {
#ifdef Q_OS_WIN
  return a.compare(b, Qt::CaseInsensitive) == 0;  // COM3 and com3 are one port
#else
  return a == b || CanonicalDevice(a) == CanonicalDevice(b);
#endif
}

}  // namespace ormik

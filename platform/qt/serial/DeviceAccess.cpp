#include "DeviceAccess.h"

#include <QFileInfo>

namespace ormik {

QString DeviceFilePath(const QString& portName) {
#ifdef Q_OS_UNIX
  if (!portName.startsWith(QLatin1Char('/'))) return QStringLiteral("/dev/") + portName;
#endif
  return portName;
}

LinkFault ClassifyOpenFailure(const QString& portName, QSerialPort::SerialPortError error) {
  switch (error) {
    case QSerialPort::DeviceNotFoundError:
      return LinkFault::NoDevice;
    case QSerialPort::PermissionError: {
#ifdef Q_OS_UNIX
      const QFileInfo device(DeviceFilePath(portName));
      if (!device.exists()) return LinkFault::NoDevice;
      return device.isReadable() && device.isWritable() ? LinkFault::Busy : LinkFault::NoPermission;
#else
      return LinkFault::Busy;  // Windows denies access to a port another program holds
#endif
    }
    default:
      return LinkFault::Other;
  }
}

QString AccessHint(const QString& portName) {
#ifdef Q_OS_UNIX
  const QFileInfo device(QFileInfo(DeviceFilePath(portName)).canonicalFilePath());
  const QString group = device.exists() ? device.group() : QString();
  if (group.isEmpty()) return {};
  QString user = qEnvironmentVariable("USER");
  if (user.isEmpty()) user = QStringLiteral("$USER");
  return QStringLiteral(
             "Доступ к %1 есть у группы %2. Добавьте пользователя в эту группу "
             "(sudo usermod -aG %2 %3) и войдите в систему заново.")
      .arg(device.filePath(), group, user);
#else
  Q_UNUSED(portName);
  return {};
#endif
}

}  // namespace ormik

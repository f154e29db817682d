#include "DeviceAccess.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>

namespace ormik {

QString DeviceFilePath(const QString& portName) {
#ifdef Q_OS_UNIX
  if (!portName.startsWith(QLatin1Char('/'))) return QStringLiteral("/dev/") + portName;
#endif
  return portName;
}

bool DeviceExists(const QString& portName) {
#ifdef Q_OS_UNIX
  return QFileInfo::exists(DeviceFilePath(portName));
#else
  Q_UNUSED(portName);
  return true;
#endif
}

namespace {

// Every open fails alike when the process (EMFILE) or the system (ENFILE) has no file left:
// the device is not busy then, and no access right is missing.
bool OutOfDescriptors(int systemError, const QString& errorText) {
  if (systemError == EMFILE || systemError == ENFILE) return true;
  for (int code : {EMFILE, ENFILE}) {
    if (!errorText.isEmpty() &&
        errorText.contains(QString::fromLocal8Bit(std::strerror(code)), Qt::CaseInsensitive)) {
      return true;
    }
  }
  return false;
}

}  // namespace

LinkFault ClassifyOpenFailure(const QString& portName, QSerialPort::SerialPortError error,
                              int systemError, const QString& errorText) {
  if (error != QSerialPort::NoError && OutOfDescriptors(systemError, errorText)) {
    return LinkFault::NoDescriptors;
  }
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
  if (!device.exists()) return {};
  // A name put into a command the operator may paste into a shell.
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]*$"));
  const QString group = device.group();
  const bool groupReadsAndWrites =
      device.permission(QFileDevice::ReadGroup) && device.permission(QFileDevice::WriteGroup);
  if (groupReadsAndWrites && device.groupId() != 0 && group != QLatin1String("root") &&
      plain.match(group).hasMatch()) {
    // $USER is left for the shell to fill in: the command holds nothing from outside.
    return QStringLiteral(
               "Доступ к %1 есть у группы %2. Добавьте пользователя в эту группу "
               "(sudo usermod -aG %2 $USER) и войдите в систему заново.")
        .arg(device.filePath(), group);
  }
  const QString kernelName = device.fileName();
  const QString rule =
      QStringLiteral("KERNEL==\"%1\", GROUP=\"dialout\", MODE=\"0660\"")
          .arg(plain.match(kernelName).hasMatch() ? kernelName : QStringLiteral("ttyUSB0"));
  return QStringLiteral(
             "Права на %1 не дают доступа группе, в которую можно вступить (группа %2). "
             "Дайте устройство группе dialout правилом udev: строка %3 в файле "
             "/etc/udev/rules.d/99-ormik.rules, затем sudo udevadm control --reload-rules && "
             "sudo udevadm trigger. Добавьте пользователя в группу dialout "
             "(sudo usermod -aG dialout $USER) и войдите в систему заново.")
      .arg(device.filePath(), group.isEmpty() ? QStringLiteral("—") : group, rule);
#else
  Q_UNUSED(portName);
  return {};
#endif
}

}  // namespace ormik

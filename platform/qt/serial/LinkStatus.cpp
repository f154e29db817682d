/*
 * Builds the Russian status text from the port's name and a fixed phrase for each known fault; the
 * system's own detail is used only for a fault without such a phrase.
 */
#include "LinkStatus.h"

#include "SystemErrorText.h"

namespace ormik {

QString LinkStatusText(const QString& portName, LinkFault fault, const QString& detail) {
  const QString name = QStringLiteral("Порт %1").arg(portName);
  // There is no default label, so a compiler that checks enum switches can point out a newly added
  // fault.
  switch (fault) {
    case LinkFault::None:
      return name;
    case LinkFault::NoDevice:
      return name + QStringLiteral(": нет устройства");
    case LinkFault::Busy:
      return name + QStringLiteral(": занят другой программой");
    case LinkFault::NoPermission:
      return name + QStringLiteral(": нет прав доступа");
    case LinkFault::Vanished:
      return name + QStringLiteral(": устройство пропало");
    case LinkFault::WriteStuck:
      return name + QStringLiteral(": линия не принимает данные");
    case LinkFault::NoDescriptors:
      return name + QStringLiteral(": не открывается — слишком много открытых файлов");
    case LinkFault::Other:
      // Leaves the switch for the shared ending below, where an empty detail gives the bare error
      // word without brackets.
      break;
  }
  return detail.isEmpty() ? name + QStringLiteral(": ошибка")
                          : name + QStringLiteral(": ошибка (%1)").arg(RussianSystemError(detail));
}

}  // namespace ormik

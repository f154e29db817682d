#include "ModbusServerStatus.h"

namespace ormik {

QString ModbusListenFailure(const QString& endpoint, quint16 port,
                            QAbstractSocket::SocketError error, const QString& detail) {
  QString why;
  switch (error) {
    case QAbstractSocket::AddressInUseError:
      why = QStringLiteral("адрес %1 уже занят другой программой").arg(endpoint);
      break;
    case QAbstractSocket::SocketAddressNotAvailableError:
      why = QStringLiteral("у этого компьютера нет адреса %1").arg(endpoint);
      break;
    case QAbstractSocket::SocketAccessError:
      why = QStringLiteral(
                "нет права открыть порт %1 (порт ниже 1024 требует права "
                "cap_net_bind_service, см. README)")
                .arg(port);
      break;
    default:
      why = QStringLiteral("адрес %1 не открывается (%2)").arg(endpoint, detail);
      break;
  }
  return QStringLiteral("Modbus TCP: %1; сервер не запущен, опрос весов продолжается").arg(why);
}

QString ModbusListening(const QString& endpoint) {
  return QStringLiteral("Modbus TCP: сервер на %1, только чтение").arg(endpoint);
}

}  // namespace ormik

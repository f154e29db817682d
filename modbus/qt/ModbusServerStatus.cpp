/*
 * Builds the Russian status lines for the server: why it could not listen, that it is listening,
 * and whom it serves. The functions keep no state; ModbusServing extends the text of
 * ModbusListening, so the two begin alike.
 */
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
      // Both values go in with one arg call, so a percent mark and digit inside the endpoint is
      // not taken for a place to fill.
      why = QStringLiteral("адрес %1 не открывается (%2)").arg(endpoint, detail);
      break;
  }
  return QStringLiteral("Modbus TCP: %1; сервер не запущен, опрос весов продолжается").arg(why);
}

QString ModbusListening(const QString& endpoint) {
  return QStringLiteral("Modbus TCP: сервер на %1, только чтение").arg(endpoint);
}

// Refusals and disconnections are mentioned only when above zero: 2 clients of 4 and nothing else
// ends the line at "клиентов 2 из 4".
QString ModbusServing(const QString& endpoint, const ModbusClientBounds::Counts& counts,
                      std::size_t maxClients) {
  QString text = ModbusListening(endpoint) +
                 QStringLiteral("; клиентов %1 из %2").arg(counts.clients).arg(maxClients);
  if (counts.refused > 0) {
    text += QStringLiteral("; не принято сверх предела: %1").arg(counts.refused);
  }
  // Collected first, so the heading "отключено" appears once, and only if some reason has a count.
  QStringList closed;
  if (counts.stalled > 0) closed << QStringLiteral("не забирали ответы %1").arg(counts.stalled);
  if (counts.silent > 0) closed << QStringLiteral("молчали %1").arg(counts.silent);
  if (counts.halfFrame > 0) {
    closed << QStringLiteral("не дослали запрос %1").arg(counts.halfFrame);
  }
  if (!closed.isEmpty())
    text += QStringLiteral("; отключено: ") + closed.join(QStringLiteral(", "));
  return text;
}

}  // namespace ormik

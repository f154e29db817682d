#include "ReadOnlyModbusServer.h"

#include <QTcpSocket>

#include "ModbusReadOnlyPdu.h"

namespace ormik {
namespace {

// The MBAP header: transaction (2), protocol (2), length (2, counting the unit id and the
// PDU), unit id (1).
constexpr int kHeaderSize = 7;
constexpr int kMaxLength = 254;

quint16 Word(const QByteArray& bytes, int at) {
  return static_cast<quint16>(static_cast<quint8>(bytes[at]) << 8 |
                              static_cast<quint8>(bytes[at + 1]));
}

}  // namespace

ReadOnlyModbusServer::ReadOnlyModbusServer(const ModbusRegisterMap& map, QObject* parent)
    : QModbusTcpServer(parent), map_(map) {
  installConnectionObserver(new NewClients(*this));
}

ReadOnlyModbusServer::~ReadOnlyModbusServer() = default;

QModbusResponse ReadOnlyModbusServer::processRequest(const QModbusPdu& request) {
  const QByteArray data = request.data();
  const ModbusAnswer answer =
      AnswerModbusRequest(static_cast<std::uint8_t>(request.functionCode()),
                          reinterpret_cast<const std::uint8_t*>(data.constData()),
                          static_cast<std::size_t>(data.size()), map_);
  if (answer.IsException()) {
    return QModbusExceptionResponse(request.functionCode(),
                                    static_cast<QModbusPdu::ExceptionCode>(answer.data.front()));
  }
  return QModbusResponse(request.functionCode(),
                         QByteArray(reinterpret_cast<const char*>(answer.data.data()),
                                    static_cast<int>(answer.data.size())));
}

// Connected before Qt's own reader: on a TCP link the unit id names no device (a gateway's
// business), yet Qt answers only its server address. The server takes the id of the frames
// arriving, so every client is answered whatever id it uses.
bool ReadOnlyModbusServer::NewClients::acceptNewConnection(QTcpSocket* client) {
  ReadOnlyModbusServer* server = &server_;
  QObject::connect(client, &QTcpSocket::readyRead, server,
                   [server, client] { server->FollowUnitId(client); });
  QObject::connect(client, &QObject::destroyed, server,
                   [server, client] { server->partial_.remove(client); });
  return true;
}

void ReadOnlyModbusServer::FollowUnitId(QTcpSocket* client) {
  QByteArray& bytes = partial_[client];
  bytes += client->peek(client->bytesAvailable());
  int unitId = -1;
  while (bytes.size() >= kHeaderSize) {
    const int length = Word(bytes, 4);
    if (Word(bytes, 2) != 0 || length < 2 || length > kMaxLength) {
      bytes.clear();  // not Modbus: Qt's reader drops it too
      break;
    }
    if (unitId < 0) unitId = static_cast<quint8>(bytes[6]);
    if (bytes.size() < 6 + length) break;
    bytes.remove(0, 6 + length);
  }
  if (unitId >= 0) setServerAddress(unitId);
}

}  // namespace ormik

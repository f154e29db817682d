#include "ReadOnlyModbusServer.h"

#include <QTcpSocket>

#include "ModbusReadOnlyPdu.h"
#include "ModbusTcpFrames.h"

namespace ormik {

ReadOnlyModbusServer::ReadOnlyModbusServer(const ModbusRegisterMap& map, QObject* parent)
    : QModbusTcpServer(parent), map_(map) {
  installConnectionObserver(new NewClients(*this));
}

ReadOnlyModbusServer::~ReadOnlyModbusServer() = default;

// Qt's reader calls it for a request that reaches it; AnswerFrames leaves it none, but the
// answer would be the same.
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

// Connected before Qt's own reader, so this slot reads the socket first.
bool ReadOnlyModbusServer::NewClients::acceptNewConnection(QTcpSocket* client) {
  ReadOnlyModbusServer* server = &server_;
  QObject::connect(client, &QTcpSocket::readyRead, server,
                   [server, client] { server->AnswerFrames(client); });
  QObject::connect(client, &QObject::destroyed, server,
                   [server, client] { server->partial_.remove(client); });
  return true;
}

// Reads all the client sent and answers each complete request, whatever its unit id: on a
// TCP link the unit id names no device, and Qt's reader answers one id only (its server
// address), so two requests in one segment with different ids would not both be answered
// there. Everything is read, a request's beginning kept in partial_, so Qt's reader (which
// appends readAll() to a buffer of its own) finds nothing to frame. The answers are flushed
// at once rather than on the write notifier's next pass of the loop; measured, that saves a
// fraction of a wake-up a read, not CPU time (README, "Proof and figures").
void ReadOnlyModbusServer::AnswerFrames(QTcpSocket* client) {
  QByteArray& bytes = partial_[client];
  bytes += client->readAll();
  const ModbusTcpAnswers answers =
      AnswerModbusTcpFrames(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                            static_cast<std::size_t>(bytes.size()), map_);
  if (!answers.frames.empty()) {
    const auto size = static_cast<qint64>(answers.frames.size());
    if (client->write(reinterpret_cast<const char*>(answers.frames.data()), size) != size) {
      setError(tr("Could not write response to client"), QModbusDevice::WriteError);
    }
    client->flush();
  }
  if (answers.malformed) {
    // No Modbus client sent it, and no later request can be found in the stream: the
    // client is dropped, as it would be by a server that cannot frame it.
    partial_.remove(client);
    client->abort();
    return;
  }
  bytes.remove(0, static_cast<qsizetype>(answers.consumed));
}

}  // namespace ormik

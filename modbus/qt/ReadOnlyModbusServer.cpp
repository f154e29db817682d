#include "ReadOnlyModbusServer.h"

#include <QTcpSocket>

#include "ModbusReadOnlyPdu.h"
#include "ModbusTcpFrames.h"

namespace ormik {

ReadOnlyModbusServer::ReadOnlyModbusServer(const ModbusRegisterMap& map, SteadyClock& clock,
                                           ModbusClientLimits limits, QObject* parent)
    : QModbusTcpServer(parent), map_(map), clock_(clock), bounds_(limits) {
  installConnectionObserver(new NewClients(*this));
  check_.setInterval(kCheckMs);
  connect(&check_, &QTimer::timeout, this, &ReadOnlyModbusServer::CheckBounds);
  check_.start();
}

ReadOnlyModbusServer::~ReadOnlyModbusServer() = default;

// Qt's reader calls it for a request that reaches it; none does (AnswerFrames disconnects
// that reader at a client's first bytes), but the answer would be the same.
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

bool ReadOnlyModbusServer::NewClients::acceptNewConnection(QTcpSocket* client) {
  return server_.Accept(client);
}

// Connected before Qt's own reader, so this slot reads the socket first; at the first
// bytes Qt's reader is disconnected, so that a client not read (its answers waiting) is
// not read by Qt's instead.
bool ReadOnlyModbusServer::Accept(QTcpSocket* client) {
  const ModbusClientBounds::ClientId id = nextId_++;
  if (!bounds_.Accept(id, clock_.NowMs())) return false;  // Qt closes it at once
  clients_.insert(client, Client{id, {}, false});
  client->setReadBufferSize(kReadBufferBytes);
  connect(client, &QTcpSocket::readyRead, &readers_, [this, client] { AnswerFrames(client); });
  connect(client, &QTcpSocket::bytesWritten, &readers_, [this, client] { Written(client); });
  connect(client, &QTcpSocket::disconnected, &readers_, [this, client] { Forget(client); });
  connect(client, &QObject::destroyed, &readers_, [this, client] { Forget(client); });
  return true;
}

// Reads what the client sent and answers each complete request, whatever its unit id: on a
// TCP link the unit id names no device, and Qt's reader answers one id only (its server
// address), so two requests in one segment with different ids would not both be answered
// there. A request's beginning is kept in the client's `partial`. The answers are flushed
// at once rather than on the write notifier's next pass of the loop; measured, that saves a
// fraction of a wake-up a read, not CPU time (README, "Proof and figures"). A client whose
// answers pile up past the cap is not read until they drain: what it sends then waits in
// the kernel, and TCP slows the client, not the console.
void ReadOnlyModbusServer::AnswerFrames(QTcpSocket* client) {
  const auto found = clients_.find(client);
  if (found == clients_.end()) return;
  Client& state = *found;
  if (!state.ownReader) {
    state.ownReader = true;
    disconnect(client, &QTcpSocket::readyRead, this, nullptr);
  }
  if (!bounds_.MayRead(state.id)) return;
  const std::int64_t now = clock_.NowMs();
  QByteArray& bytes = state.partial;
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
    Forget(client);
    client->abort();
    return;
  }
  bytes.remove(0, static_cast<qsizetype>(answers.consumed));
  bounds_.Read(state.id, now, answers.consumed, static_cast<std::size_t>(bytes.size()));
  bounds_.Pending(state.id, now, static_cast<std::size_t>(client->bytesToWrite()));
}

qint64 ReadOnlyModbusServer::heldBytes() const {
  qint64 held = 0;
  for (auto it = clients_.cbegin(); it != clients_.cend(); ++it) {
    held += it.key()->bytesToWrite() + it.key()->bytesAvailable() + it->partial.size();
  }
  return held;
}

void ReadOnlyModbusServer::Written(QTcpSocket* client) {
  const auto found = clients_.find(client);
  if (found == clients_.end()) return;
  const ModbusClientBounds::ClientId id = found->id;
  const bool wasPaused = !bounds_.MayRead(id);
  bounds_.Pending(id, clock_.NowMs(), static_cast<std::size_t>(client->bytesToWrite()));
  // Drained to half the cap: what it sent meanwhile is read now (no readyRead comes for
  // bytes already in the socket's buffer).
  if (wasPaused && bounds_.MayRead(id)) AnswerFrames(client);
}

void ReadOnlyModbusServer::Forget(QTcpSocket* client) {
  const auto found = clients_.find(client);
  if (found == clients_.end()) return;
  bounds_.Gone(found->id);
  clients_.erase(found);
}

void ReadOnlyModbusServer::CheckBounds() {
  const std::vector<ModbusClientBounds::Closing> closing = bounds_.Expired(clock_.NowMs());
  for (const ModbusClientBounds::Closing& close : closing) {
    for (auto it = clients_.begin(); it != clients_.end(); ++it) {
      if (it->id != close.client) continue;
      QTcpSocket* client = it.key();
      clients_.erase(it);
      client->abort();
      break;
    }
  }
  const ModbusClientBounds::Counts& counts = bounds_.counts();
  const std::uint64_t total = counts.refused + counts.stalled + counts.silent + counts.halfFrame;
  if (total != reported_) {
    reported_ = total;
    emit countsChanged();
  }
  emit boundsChecked();
}

}  // namespace ormik

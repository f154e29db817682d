#pragma once

#include <QHash>
#include <QModbusTcpServer>
#include <QTimer>

#include "ModbusClientBounds.h"
#include "ModbusRegisterMap.h"
#include "SteadyClock.h"

class QTcpSocket;

namespace ormik {

// Qt's Modbus TCP server answering from the register map alone: reads (03, 04) from the
// map, every other function refused with exception 01, whatever unit id a client uses.
// Qt listens, accepts and keeps the state and the errors; the requests are answered as
// they are read (AnswerFrames), within the bounds ModbusClientBounds decides: so many
// clients, so much waiting to be sent to each, so long silent or half-sent.
class ReadOnlyModbusServer : public QModbusTcpServer {
  Q_OBJECT

 public:
  // How often the clients' time bounds are looked at, and the counts reported.
  static constexpr int kCheckMs = 1000;
  // What a client's socket holds of its requests before the kernel holds the rest: a client
  // that is not read is slowed by TCP itself, not buffered here.
  static constexpr qint64 kReadBufferBytes = 4096;

  // `map` and `clock` must outlive the server.
  ReadOnlyModbusServer(const ModbusRegisterMap& map, SteadyClock& clock,
                       ModbusClientLimits limits = {}, QObject* parent = nullptr);
  ~ReadOnlyModbusServer() override;

  const ModbusClientBounds::Counts& counts() const { return bounds_.counts(); }
  const ModbusClientLimits& limits() const { return bounds_.limits(); }
  // What the server holds for all its clients: answers not yet sent, requests read but not
  // complete, requests in the sockets' read buffers.
  qint64 heldBytes() const;

 signals:
  // Clients were refused or closed since the last report (at most once per kCheckMs).
  void countsChanged();
  // The time bounds were looked at (every kCheckMs), whether or not a client was closed.
  void boundsChecked();

 protected:
  QModbusResponse processRequest(const QModbusPdu& request) override;

 private:
  // Qt's server owns its connection observer and deletes it.
  class NewClients : public QModbusTcpConnectionObserver {
   public:
    explicit NewClients(ReadOnlyModbusServer& server) : server_(server) {}
    bool acceptNewConnection(QTcpSocket* client) override;

   private:
    ReadOnlyModbusServer& server_;
  };

  struct Client {
    ModbusClientBounds::ClientId id = 0;
    QByteArray partial;      // the bytes of a request begun but not yet complete
    bool ownReader = false;  // Qt's reader is disconnected from the socket
  };

  bool Accept(QTcpSocket* client);
  void AnswerFrames(QTcpSocket* client);
  void Written(QTcpSocket* client);
  void Forget(QTcpSocket* client);
  void CheckBounds();

  const ModbusRegisterMap& map_;
  SteadyClock& clock_;
  ModbusClientBounds bounds_;
  ModbusClientBounds::ClientId nextId_ = 1;
  QHash<QTcpSocket*, Client> clients_;
  // The context of our own connections to the clients' sockets, so that Qt's (whose
  // context is the server) can be told apart and disconnected.
  QObject readers_;
  QTimer check_;
  std::uint64_t reported_ = 0;  // the closings and refusals last reported
};

}  // namespace ormik

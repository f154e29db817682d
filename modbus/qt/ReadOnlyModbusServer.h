#pragma once

#include <QHash>
#include <QModbusTcpServer>

#include "ModbusRegisterMap.h"

class QTcpSocket;

namespace ormik {

// Qt's Modbus TCP server answering from the register map alone: reads (03, 04) from the
// map, every other function refused with exception 01, whatever unit id a client uses.
// Qt listens, accepts and keeps the state and the errors; the requests are answered as
// they are read (AnswerFrames).
class ReadOnlyModbusServer : public QModbusTcpServer {
  Q_OBJECT

 public:
  // `map` must outlive the server.
  explicit ReadOnlyModbusServer(const ModbusRegisterMap& map, QObject* parent = nullptr);
  ~ReadOnlyModbusServer() override;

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

  void AnswerFrames(QTcpSocket* client);

  const ModbusRegisterMap& map_;
  // Per client, the bytes of a request begun but not yet complete.
  QHash<QTcpSocket*, QByteArray> partial_;
};

}  // namespace ormik

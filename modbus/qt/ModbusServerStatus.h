#pragma once

#include <QAbstractSocket>
#include <QString>

#include "ModbusClientBounds.h"

namespace ormik {

// Why the server could not listen on `endpoint`, in words an operator or a fitter can act
// on; `detail` is the system's own text, for the errors without words of ours.
QString ModbusListenFailure(const QString& endpoint, quint16 port,
                            QAbstractSocket::SocketError error, const QString& detail);
QString ModbusListening(const QString& endpoint);
// Listening, with the clients served now and those refused or disconnected so far.
QString ModbusServing(const QString& endpoint, const ModbusClientBounds::Counts& counts,
                      std::size_t maxClients);

}  // namespace ormik

#include "ModbusScaleServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <utility>

#include "JournalBatchCount.h"
#include "ModbusServerStatus.h"

namespace ormik {

ModbusScaleServer::ModbusScaleServer(const ModbusServerSettings& settings, StatusHandler onStatus)
    : settings_(settings),
      onStatus_(std::move(onStatus)),
      registers_(clock_),
      server_(registers_.map()) {}

ModbusScaleServer::~ModbusScaleServer() {
  if (counter_) counter_->wait();
  server_.disconnectDevice();
}

bool ModbusScaleServer::Start() {
  const bool v6 = settings_.address.contains(QLatin1Char(':'));
  const QString endpoint =
      (v6 ? QStringLiteral("[%1]").arg(settings_.address) : settings_.address) +
      QStringLiteral(":%1").arg(settings_.port);
  server_.setConnectionParameter(QModbusDevice::NetworkAddressParameter, settings_.address);
  server_.setConnectionParameter(QModbusDevice::NetworkPortParameter, settings_.port);
  if (!server_.connectDevice()) {
    // Qt's server says only its listener's English text; the listener says why.
    const auto* listener = server_.findChild<QTcpServer*>();
    onStatus_(ModbusListenFailure(
                  endpoint, settings_.port,
                  listener ? listener->serverError() : QAbstractSocket::UnknownSocketError,
                  server_.errorString()),
              true);
    return false;
  }
  onStatus_(ModbusListening(endpoint), false);
  CountJournal();
  return true;
}

void ModbusScaleServer::CountJournal() {
  if (settings_.journalPath.isEmpty()) return;
  counter_.reset(
      QThread::create([this, path = settings_.journalPath, seq = settings_.journalSeqBefore] {
        const std::optional<JournalBatches> batches = CountJournalBatches(path, seq);
        if (!batches) return;
        // Handed to the GUI thread; dropped there if the server is gone by then.
        QMetaObject::invokeMethod(
            &server_, [this, counted = *batches] { registers_.JournalBatchesKnown(counted); },
            Qt::QueuedConnection);
      }));
  counter_->start();
}

}  // namespace ormik

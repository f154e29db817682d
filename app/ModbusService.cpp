#include "ModbusService.h"

#include <QCoreApplication>
#include <QDir>

#include "ConsoleProgram.h"
#include "ModbusEndpoint.h"
#include "ModuleLoader.h"
#include "QtSerialLink.h"

namespace ormik {

ModbusService::ModbusService(const ConsoleOptions& options, ConsoleProgram& program,
                             QtSerialLink& link, JournalService& journal)
    : program_(program), notice_(&program.window()) {
  std::string error;
  const ModbusEndpoint endpoint = *ParseModbusEndpoint(options.modbus, error);  // checked
  ModbusServerSettings settings;
  settings.address = QString::fromStdString(endpoint.address);
  settings.port = endpoint.port;
  settings.maxClients = options.modbusClients;
  JournalWriter* writer = journal.writer();
  // The batch count is the journal's own records, counted from its file as they are
  // committed; only without a journal does the server decide batches itself.
  if (writer != nullptr) settings.journalPath = journal.path();
  QString tried;
  ScaleModbusModule* module = LoadModule<ScaleModbusModule>(QLatin1String(kModbusModuleFile),
                                                            QStringLiteral("Modbus"), &tried);
  if (module == nullptr) {
    onStatus(QStringLiteral("Modbus TCP: модуль сервера не открывается, сервер не запущен (%1)")
                 .arg(tried),
             true);
    return;
  }
  server_ = module->MakeServer(
      settings, [this](const QString& text, bool notice) { onStatus(text, notice); });
  if (!server_->Start()) {
    server_.reset();
    return;
  }
  server_->LinkChanged(link.Fault() == LinkFault::None);
  connect(&link, &QtSerialLink::faultChanged, this,
          [this](LinkFault fault) { server_->LinkChanged(fault == LinkFault::None); });
  if (writer != nullptr) {
    server_->JournalChanged(writer->state() == JournalState::Ok);
    // Emitted on the writer's thread and delivered here in the order emitted: commits to
    // the file left behind come before the move.
    connect(
        writer, &JournalWriter::stateChanged, this,
        [this, writer](JournalState state) {
          server_->JournalChanged(state == JournalState::Ok);
          // Opened, or kept by another console: the file's batch records can be counted.
          if (state == JournalState::Ok || state == JournalState::Busy) {
            server_->JournalCommitted(writer->lastCommittedSeq());
          }
        },
        Qt::QueuedConnection);
    connect(
        writer, &JournalWriter::committed, this,
        [this](qint64 lastSeq) { server_->JournalCommitted(lastSeq); }, Qt::QueuedConnection);
    connect(
        writer, &JournalWriter::pathChanged, this,
        [this](const QString& path) { server_->JournalMoved(path); }, Qt::QueuedConnection);
    if (writer->state() == JournalState::Ok) server_->JournalCommitted(writer->lastCommittedSeq());
  }
  // After the console's own slot: the heartbeat counts ticks the console has made.
  connect(&program.tick(), &QTimer::timeout, this, [this] { server_->Tick(); });
}

ModbusService::~ModbusService() = default;

void ModbusService::onStatus(const QString& text, bool notice) {
  program_.window().setModbusStatus(text);
  if (notice) notice_.ShowError(text.toStdString());
}

}  // namespace ormik

#include "ModbusService.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

#include "ConsoleProgram.h"
#include "ModbusEndpoint.h"
#include "QtSerialLink.h"

namespace ormik {

namespace {

// The module: beside the program (the build tree), in the installed library folder, or
// where the build put it (tests run from other folders).
ScaleModbusModule* OpenModule(QString* tried) {
  const QString appDir = QCoreApplication::applicationDirPath();
  const QStringList folders = {appDir,
                               QDir(appDir).filePath(QStringLiteral(ORMIK_MODULE_INSTALL_DIR)),
                               QStringLiteral(ORMIK_MODULE_BUILD_DIR)};
  for (const QString& folder : folders) {
    const QString path = QDir(folder).filePath(QStringLiteral("libormik-modbus.so"));
    if (!QFileInfo::exists(path)) continue;
    // Never unloaded: the server's code stays in use until the program ends.
    QPluginLoader loader(path);
    if (auto* module = qobject_cast<ScaleModbusModule*>(loader.instance())) return module;
    if (tried->isEmpty()) *tried = loader.errorString();
  }
  if (tried->isEmpty()) *tried = QStringLiteral("libormik-modbus.so не найден");
  return nullptr;
}

}  // namespace

ModbusService::ModbusService(const ConsoleOptions& options, ConsoleProgram& program,
                             QtSerialLink& link, JournalService& journal)
    : program_(program), notice_(&program.window()) {
  std::string error;
  const ModbusEndpoint endpoint = *ParseModbusEndpoint(options.modbus, error);  // checked
  ModbusServerSettings settings;
  settings.address = QString::fromStdString(endpoint.address);
  settings.port = endpoint.port;
  JournalWriter* writer = journal.writer();
  // A journal another console keeps records nothing of this one's batches.
  if (writer != nullptr && writer->state() != JournalState::Busy) {
    settings.journalPath = journal.path();
    // Every record of this run comes after those stored when the journal opened.
    settings.journalSeqBefore = writer->lastCommittedSeq();
  }
  QString tried;
  ScaleModbusModule* module = OpenModule(&tried);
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
    connect(
        writer, &JournalWriter::stateChanged, this,
        [this](JournalState state) { server_->JournalChanged(state == JournalState::Ok); },
        Qt::QueuedConnection);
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

#include "NetworkService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPluginLoader>
#include <QSysInfo>

#include "MainWindow.h"
#include "MqttTopics.h"
#include "QtSerialLink.h"

namespace ormik {

namespace {

constexpr int kDefaultKeepAliveS = 30;
// libmosquitto refuses a shorter keep-alive.
constexpr int kMinKeepAliveS = 5;
constexpr int kMaxKeepAliveS = 3600;

int KeepAliveS() {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue("ORMIK_MQTT_KEEPALIVE_S", &ok);
  return ok && value >= kMinKeepAliveS && value <= kMaxKeepAliveS ? value : kDefaultKeepAliveS;
}

// The module's plugin: beside the program (the build tree), in the installed library
// folder, or where the build put it (tests run from other folders). A file that is no
// publisher module, or one built for another interface, is refused with the loader's reason.
PlantPublisherFactory* OpenModule(QString* tried) {
  const QString appDir = QCoreApplication::applicationDirPath();
  const QStringList folders = {appDir,
                               QDir(appDir).filePath(QStringLiteral(ORMIK_MODULE_INSTALL_DIR)),
                               QStringLiteral(ORMIK_MODULE_BUILD_DIR)};
  for (const QString& folder : folders) {
    const QString file = QDir(folder).filePath(QStringLiteral(ORMIK_MQTT_MODULE_FILE));
    if (!QFile::exists(file)) continue;
    // Never unloaded: the publisher's code stays in use until the program ends.
    QPluginLoader module(file);
    QObject* const instance = module.instance();
    if (auto* factory = qobject_cast<PlantPublisherFactory*>(instance)) return factory;
    if (tried->isEmpty()) {
      *tried =
          instance ? QStringLiteral("%1: не модуль публикации").arg(file) : module.errorString();
    }
  }
  if (tried->isEmpty()) *tried = QStringLiteral("%1 не найден").arg(ORMIK_MQTT_MODULE_FILE);
  return nullptr;
}

}  // namespace

std::string NetworkService::TopicName(const std::string& given) {
  return SanitiseTopicName(given.empty() ? QSysInfo::machineHostName().toStdString() : given);
}

NetworkService::NetworkService(const ConsoleOptions& options, MainWindow& window,
                               QtSerialLink& link, JournalService& journal)
    : window_(window), notice_(&window) {
  std::string error;
  MqttPublisherSettings settings;
  settings.endpoint = *ParseMqttUrl(options.mqttUrl, error);  // checked by the command line
  settings.name = TopicName(options.mqttName);
  settings.caFile = options.mqttCa;
  settings.credentialsPath = QString::fromStdString(options.mqttCredentials);
  settings.keepAliveS = KeepAliveS();
  if (journal.enabled()) settings.journalPath = journal.path();
  settings.program.version = ORMIK_VERSION;
  settings.program.port = options.port;
  settings.program.journal = "-";
  QString tried;
  PlantPublisherFactory* const factory = OpenModule(&tried);
  if (factory == nullptr) {
    PublisherStatusChanged(
        QStringLiteral("MQTT: модуль публикации не открывается, публикация выключена (%1)")
            .arg(tried),
        true);
    stopped_ = true;
    return;
  }
  publisher_ = factory->MakePublisher(settings, clock_, *this);
  publisher_->LinkChanged(JournalService::LinkStateName(link.Fault()),
                          link.StatusText().toStdString());
  connect(&link, &QtSerialLink::faultChanged, this, [this](LinkFault fault, const QString& text) {
    publisher_->LinkChanged(JournalService::LinkStateName(fault), text.toStdString());
  });
  if (JournalWriter* writer = journal.writer()) {
    // Emitted on the writer's thread, delivered here on the GUI thread.
    connect(
        writer, &JournalWriter::committed, this,
        [this](qint64 lastSeq) { publisher_->JournalCommitted(lastSeq); }, Qt::QueuedConnection);
  }
  publisher_->Start();
}

NetworkService::~NetworkService() {
  Stop();
}

void NetworkService::Stop() {
  if (stopped_) return;
  stopped_ = true;
  publisher_->Stop();
}

void NetworkService::PublisherStatusChanged(const QString& text, bool notice) {
  window_.setNetworkStatus(text);
  if (notice) notice_.ShowError(text.toStdString());
}

}  // namespace ormik

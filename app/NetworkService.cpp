/*
 * Sets up an optional MQTT publisher and keeps it informed. The constructor turns the options into
 * settings, loads the publisher's module, hands over the current link state, subscribes to later
 * link, port and journal signals, and starts the publisher last. Status text comes back through
 * PublisherStatusChanged to the window. Stop ends the publishing once, whether it is called
 * directly or by the destructor.
 */
#include "NetworkService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>

#include "MainWindow.h"
#include "ModuleLoader.h"
#include "MqttTopics.h"
#include "QtSerialLink.h"

namespace ormik {

namespace {

constexpr int kDefaultKeepAliveS = 30;
// libmosquitto refuses a shorter keep-alive.
constexpr int kMinKeepAliveS = 5;
constexpr int kMaxKeepAliveS = 3600;

// An unset, non-numeric or out-of-range variable gives the default and is not clamped: 3 yields
// 30, not 5, while 5 and 3600 themselves are taken.
int KeepAliveS() {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue("ORMIK_MQTT_KEEPALIVE_S", &ok);
  return ok && value >= kMinKeepAliveS && value <= kMaxKeepAliveS ? value : kDefaultKeepAliveS;
}

}  // namespace

std::string NetworkService::TopicName(const std::string& given, const std::string& port) {
  if (!given.empty()) return SanitiseTopicName(given);
  return DefaultScaleName(QSysInfo::machineHostName().toStdString(), port);
}

NetworkService::NetworkService(const ConsoleOptions& options, MainWindow& window,
                               QtSerialLink& link, JournalService& journal)
    : window_(window), notice_(&window) {
  std::string error;
  MqttPublisherSettings settings;
  settings.endpoint = *ParseMqttUrl(options.mqttUrl, error);  // checked by the command line
  settings.name = TopicName(options.mqttName, options.port);
  settings.caFile = options.mqttCa;
  settings.credentialsPath = QString::fromStdString(options.mqttCredentials);
  settings.keepAliveS = KeepAliveS();
  if (journal.enabled()) settings.journalPath = journal.path();
  settings.program.version = ORMIK_VERSION;
  settings.program.port = options.port;
  settings.program.journal = "-";
  QString tried;
  PlantPublisherFactory* const factory = LoadModule<PlantPublisherFactory>(
      QStringLiteral(ORMIK_MQTT_MODULE_FILE), QStringLiteral("публикации"), &tried);
  if (factory == nullptr) {
    PublisherStatusChanged(
        QStringLiteral("MQTT: модуль публикации не открывается, публикация выключена (%1)")
            .arg(tried),
        true);
    // With no publisher made, this lets Stop return early instead of calling through a null
    // pointer.
    stopped_ = true;
    return;
  }
  publisher_ = factory->MakePublisher(settings, clock_, *this);
  // The faultChanged signal tells only of later changes, so the state at this moment has to be
  // handed over first.
  publisher_->LinkChanged(JournalService::LinkStateName(link.Fault()),
                          link.StatusText().toStdString());
  connect(&link, &QtSerialLink::faultChanged, this, [this](LinkFault fault, const QString& text) {
    publisher_->LinkChanged(JournalService::LinkStateName(fault), text.toStdString());
  });
  // After the journal's own switch (connected first), which names the new file.
  port_ = options.port;
  connect(&link, &QtSerialLink::portNameChanged, this, [this, &journal](const QString& port) {
    // The change carries both names, so it is built before the old one is overwritten.
    const JournalRules::PortSwitch change{port_, port.toStdString()};
    port_ = port.toStdString();
    publisher_->PortSwitched(change, journal.enabled() ? journal.path() : QString());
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

// Also called by the constructor when the module fails to load, before a publisher exists. The
// window's text is replaced on each call; the box is shown only for a notice.
void NetworkService::PublisherStatusChanged(const QString& text, bool notice) {
  window_.setNetworkStatus(text);
  if (notice) notice_.ShowError(text.toStdString());
}

}  // namespace ormik

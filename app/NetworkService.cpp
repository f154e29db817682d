#include "NetworkService.h"

#include <QDir>
#include <QHostInfo>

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

}  // namespace

std::string NetworkService::TopicName(const std::string& given) {
  return SanitiseTopicName(given.empty() ? QHostInfo::localHostName().toStdString() : given);
}

NetworkService::NetworkService(const ConsoleOptions& options, MainWindow& window,
                               QtSerialLink& link, JournalService& journal)
    : window_(window), notice_(&window) {
  std::string error;
  MqttPublisher::Settings settings;
  settings.endpoint = *ParseMqttUrl(options.mqttUrl, error);  // checked by the command line
  settings.name = TopicName(options.mqttName);
  settings.caFile = options.mqttCa;
  settings.credentialsPath = QString::fromStdString(options.mqttCredentials);
  settings.keepAliveS = KeepAliveS();
  if (journal.enabled()) settings.journalPath = journal.path();
  settings.program.version = ORMIK_VERSION;
  settings.program.port = options.port;
  settings.program.journal = "-";
  publisher_ = std::make_unique<MqttPublisher>(std::move(settings), clock_, this);

  connect(publisher_.get(), &MqttPublisher::statusChanged, this, &NetworkService::onStatus);
  publisher_->LinkChanged(JournalService::LinkStateName(link.Fault()),
                          link.StatusText().toStdString());
  connect(&link, &QtSerialLink::faultChanged, this, [this](LinkFault fault, const QString& text) {
    publisher_->LinkChanged(JournalService::LinkStateName(fault), text.toStdString());
  });
  if (JournalWriter* writer = journal.writer()) {
    // Emitted on the writer's thread, delivered here on the GUI thread.
    connect(writer, &JournalWriter::committed, publisher_.get(), &MqttPublisher::JournalCommitted,
            Qt::QueuedConnection);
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

void NetworkService::onStatus(const QString& text, bool notice) {
  window_.setNetworkStatus(text);
  if (notice) notice_.ShowError(text.toStdString());
}

}  // namespace ormik

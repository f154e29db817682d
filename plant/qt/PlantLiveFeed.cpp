/*
 * Turns the broker's MQTT messages into changes of the shared PlantOverview and tells listeners
 * which scale changed. Start() checks the address and the credentials, builds the client, ties its
 * signals to the overview and only then starts it. From there each message goes through
 * received(), which picks the payload reader by the topic's leaf. The overview is updated before
 * the matching signal is emitted, so a slot that reads it finds the new state.
 */
#include "PlantLiveFeed.h"

#include <QCoreApplication>
#include <QSysInfo>

#include "CredentialsFile.h"
#include "LivePayloads.h"
#include "MqttTopics.h"
#include "MqttUrl.h"
#include "PlantClock.h"
#include "PublisherStatus.h"

namespace ormik {

// Nothing is connected until Start(). The overview is held by reference, so it must outlive the
// feed.
PlantLiveFeed::PlantLiveFeed(Settings settings, PlantOverview& overview, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), overview_(overview) {}

PlantLiveFeed::~PlantLiveFeed() = default;

// The text is stored before the signal goes out, so a slot calling statusText() reads the new one.
void PlantLiveFeed::setStatus(const QString& text, bool notice) {
  status_ = text;
  emit statusChanged(text, notice);
}

bool PlantLiveFeed::Start() {
  std::string error;
  const std::optional<MqttEndpoint> endpoint = ParseMqttUrl(settings_.url, error);
  if (!endpoint) {
    setStatus(QStringLiteral("MQTT: %1").arg(QString::fromStdString(error)), true);
    return false;
  }
  MqttClient::Settings client;
  client.endpoint = *endpoint;
  // Two overviews on one broker each need a client id of their own.
  client.clientId = "ormik-plant-" + SanitiseTopicName(QSysInfo::machineHostName().toStdString()) +
                    "-" + std::to_string(QCoreApplication::applicationPid());
  client.caFile = settings_.caFile;
  client.keepAliveS = settings_.keepAliveS;
  client.subscriptions = LiveSubscriptions();
  client.maxPayloadBytes = kMaxLivePayloadBytes;
  // Credentials that were asked for but cannot be read end the start here: the feed does not fall
  // back to connecting without a user.
  if (!settings_.credentialsPath.isEmpty()) {
    const auto credentials = ReadCredentialsFile(settings_.credentialsPath, error);
    if (!credentials) {
      PublisherStatus status;
      status.fault = PublisherFault::CredentialsRefused;
      status.detail = error;
      setStatus(QString::fromStdString(PublisherStatusText(status)), true);
      return false;
    }
    client.user = credentials->user;
    client.password = credentials->password;
  }
  const std::string warning =
      PlainCredentialsWarning(*endpoint, !settings_.credentialsPath.isEmpty());
  // The client has both a unique_ptr and a QObject parent. The member is destroyed before the
  // QObject base deletes its children, and a destroyed child leaves its parent's list, so it is
  // deleted once.
  client_ = std::make_unique<MqttClient>(std::move(client), this);
  connect(client_.get(), &MqttClient::statusChanged, this,
          [this](const QString& text, bool notice) { setStatus(text, notice); });
  connect(client_.get(), &MqttClient::connected, this, [this] {
    overview_.MqttConnected(true);
    emit connectionChanged(true);
  });
  connect(client_.get(), &MqttClient::disconnected, this, [this] {
    overview_.MqttConnected(false);
    emit connectionChanged(false);
  });
  connect(
      client_.get(), &MqttClient::messageReceived, this,
      [this](const QString& topic, const QByteArray& payload, bool) { received(topic, payload); });
  client_->Start();
  // Set after client_->Start(), so that a status reported during that call does not cover the
  // warning. Later statuses replace it.
  if (!warning.empty()) setStatus(QString::fromStdString(warning), true);
  return true;
}

// An unknown topic or an unreadable payload leaves the overview as it was and emits nothing.
void PlantLiveFeed::received(const QString& topic, const QByteArray& payload) {
  const std::optional<LiveTopic> parsed = ParseLiveTopic(topic.toStdString());
  if (!parsed) return;
  bool changed = false;
  switch (parsed->leaf) {
    case LiveLeaf::Status:
      // The condition asks whether the payload could be read, not whether the scale is online: a
      // readable "offline" must reach Presence() too.
      if (const auto online = ReadStatusPayload(payload)) {
        changed = overview_.Presence(parsed->scale, *online);
      }
      break;
    case LiveLeaf::Link:
      if (const auto link = ReadLinkPayload(payload))
        changed = overview_.Link(parsed->scale, *link);
      break;
    case LiveLeaf::State:
      if (const auto state = ReadStatePayload(payload)) {
        changed = overview_.State(parsed->scale, *state);
      }
      break;
    case LiveLeaf::Event:
      if (const auto event = ReadEventPayload(payload)) {
        changed = overview_.Event(parsed->scale, *event, PlantSteadyMs());
      }
      break;
  }
  if (changed) emit scaleChanged(QString::fromStdString(parsed->scale));
}

}  // namespace ormik

/*
 * Keeps one MQTT connection alive from the Qt event loop. An attempt runs from the name lookup
 * through a new libmosquitto client to socket notifiers and a timer, which call the library's loop
 * functions. The library's callbacks mostly just record what happened; afterLoopCall then acts on
 * it once the library has returned, emitting signals or ending the connection. Failed attempts and
 * lost connections end in scheduleRetry, whose timer starts the next lookup. What belongs to a
 * single client is reset in dropClient, while the back-off, the status and the generation count
 * live across clients.
 */
#include "MqttClient.h"

#include <mosquitto.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QLoggingCategory>
#include <cerrno>
#include <cstring>

#include "NetworkTrace.h"

namespace ormik {

namespace {

// libmosquitto counts the keep-alive in whole seconds.
constexpr int kHousekeepingMs = 1000;
// mosquitto_tls_set needs a CA file or a CA directory; this directory serves when the settings
// name no file.
constexpr char kSystemCaPath[] = "/etc/ssl/certs";
// MQTT 3.1.1 CONNACK return codes.
constexpr int kConnackBadCredentials = 4;
constexpr int kConnackNotAuthorised = 5;

// "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed" -> the words.
std::string TlsReason(const std::string& logLine) {
  std::string text = logLine;
  // The last separator counts: the line above gives "certificate verify failed". A line with only
  // single colons is cut after the last one, and a line with none is kept whole.
  if (const auto colons = text.rfind("::"); colons != std::string::npos) {
    text = text.substr(colons + 2);
  } else if (const auto colon = text.rfind(':'); colon != std::string::npos) {
    text = text.substr(colon + 1);
  }
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  return text;
}

}  // namespace

MqttClient::MqttClient(Settings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {
  mosquitto_lib_init();
  running_.start();
  status_.endpoint = EndpointText(settings_.endpoint);
  status_.host = settings_.endpoint.host;
  housekeeping_.setInterval(kHousekeepingMs);
  connect(&housekeeping_, &QTimer::timeout, this, &MqttClient::onHousekeeping);
  retry_.setSingleShot(true);
  connect(&retry_, &QTimer::timeout, this, [this] {
    // Zero seconds left is shown as trying now. The old fault stays in the status until a
    // connection succeeds, so failing again the same way is not announced as new.
    countdown_.stop();
    PublisherStatus s = status_;
    s.retryInS = 0;
    setStatus(s);
    lookUp();
  });
  countdown_.setInterval(1000);
  connect(&countdown_, &QTimer::timeout, this, &MqttClient::updateRetryText);
}

MqttClient::~MqttClient() {
  // The lookup is cancelled first so that it cannot start a connection, and the client is
  // destroyed before the library is cleaned up.
  if (lookupId_ >= 0) QHostInfo::abortHostLookup(lookupId_);
  dropClient();
  mosquitto_lib_cleanup();
}

QString MqttClient::statusText() const {
  return QString::fromStdString(PublisherStatusText(status_));
}

void MqttClient::Start() {
  PublisherStatus s = status_;
  s.fault = PublisherFault::None;
  s.connected = false;
  setStatus(s);
  lookUp();
}

void MqttClient::lookUp() {
  const QString host = QString::fromStdString(settings_.endpoint.host);
  // TLS checks the broker's certificate against the name, so libmosquitto is given the
  // name; it resolves it again, quickly now that the lookup below has succeeded.
  if (!QHostAddress(host).isNull()) {
    // A literal IP address needs no lookup.
    connectTo(host);
    return;
  }
  lookupId_ = QHostInfo::lookupHost(host, this, [this, host](const QHostInfo& info) {
    lookupId_ = -1;
    // Only a name that does not exist counts as an unknown host; other lookup errors, or an empty
    // answer, count as no connection. Both are retried.
    if (info.error() == QHostInfo::HostNotFound) {
      scheduleRetry(PublisherFault::UnknownHost, {});
      return;
    }
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
      scheduleRetry(PublisherFault::NoConnection, info.errorString().toStdString());
      return;
    }
    connectTo(settings_.endpoint.tls ? host : info.addresses().constFirst().toString());
  });
}

void MqttClient::connectTo(const QString& address) {
  dropClient();
  ++generation_;
  // The flag asks for a clean session, and the last argument comes back to the static callbacks as
  // self.
  mosq_ = mosquitto_new(settings_.clientId.c_str(), true, this);
  if (mosq_ == nullptr) {
    scheduleRetry(PublisherFault::NoConnection, "mosquitto_new failed");
    return;
  }
  mosquitto_connect_callback_set(mosq_, &MqttClient::OnConnect);
  mosquitto_disconnect_callback_set(mosq_, &MqttClient::OnDisconnect);
  mosquitto_publish_callback_set(mosq_, &MqttClient::OnPublish);
  mosquitto_message_callback_set(mosq_, &MqttClient::OnMessage);
  mosquitto_log_callback_set(mosq_, &MqttClient::OnLog);
  // The owner keeps its own window of unacknowledged messages.
  mosquitto_max_inflight_messages_set(mosq_, 0);
  // Small messages go at once: Nagle's algorithm would hold one back for the broker's
  // delayed acknowledgement, some 40 ms.
  mosquitto_int_option(mosq_, MOSQ_OPT_TCP_NODELAY, 1);
  // The will travels in the CONNECT packet, so it has to be set before connecting, as do the user
  // and password.
  if (!settings_.willTopic.empty()) {
    mosquitto_will_set(mosq_, settings_.willTopic.c_str(),
                       static_cast<int>(settings_.willPayload.size()), settings_.willPayload.data(),
                       1, true);
  }
  if (!settings_.user.empty()) {
    mosquitto_username_pw_set(mosq_, settings_.user.c_str(), settings_.password.c_str());
  }
  if (settings_.endpoint.tls) {
    // Exactly one of CA file and CA directory is passed; the other stays null.
    const bool ownCa = !settings_.caFile.empty();
    const int rc = mosquitto_tls_set(mosq_, ownCa ? settings_.caFile.c_str() : nullptr,
                                     ownCa ? nullptr : kSystemCaPath, nullptr, nullptr, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
      scheduleRetry(PublisherFault::Tls, mosquitto_strerror(rc));
      return;
    }
  }
  // afterLoopCall takes any text here as a sign of a TLS failure, so a reason left from an earlier
  // attempt would be blamed for a plain network loss.
  lastTlsError_.clear();
  qCDebug(lcNetwork) << "connecting to" << address << settings_.endpoint.port;
  // Success only means that the attempt has begun; connected_ waits for the broker's CONNACK.
  const int rc = mosquitto_connect_async(mosq_, address.toUtf8().constData(),
                                         settings_.endpoint.port, settings_.keepAliveS);
  if (rc != MOSQ_ERR_SUCCESS) {
    // The words are taken before dropClient, whose own system calls could change errno.
    const std::string why = rc == MOSQ_ERR_ERRNO ? std::strerror(errno) : mosquitto_strerror(rc);
    const PublisherFault fault = rc == MOSQ_ERR_TLS   ? PublisherFault::Tls
                                 : rc == MOSQ_ERR_EAI ? PublisherFault::UnknownHost
                                                      : PublisherFault::NoConnection;
    dropClient();
    scheduleRetry(fault, fault == PublisherFault::Tls ? lastTlsError_ : why);
    return;
  }
  // Kept for comparison: afterLoopCall treats a different socket, or none, as a lost connection.
  socket_ = mosquitto_socket(mosq_);
  readNotifier_ = std::make_unique<QSocketNotifier>(socket_, QSocketNotifier::Read);
  connect(readNotifier_.get(), &QSocketNotifier::activated, this, &MqttClient::onReadable);
  writeNotifier_ = std::make_unique<QSocketNotifier>(socket_, QSocketNotifier::Write);
  connect(writeNotifier_.get(), &QSocketNotifier::activated, this, &MqttClient::onWritable);
  // Writable first means the TCP connection is made (or failed): libmosquitto then sends.
  writeNotifier_->setEnabled(true);
  housekeeping_.start();
}

void MqttClient::onReadable() {
  if (mosq_ == nullptr) return;
  afterLoopCall(mosquitto_loop_read(mosq_, 1));
}

void MqttClient::onWritable() {
  if (mosq_ == nullptr) return;
  afterLoopCall(mosquitto_loop_write(mosq_, 1));
}

void MqttClient::onHousekeeping() {
  if (mosq_ == nullptr) return;
  afterLoopCall(mosquitto_loop_misc(mosq_));
}

void MqttClient::afterLoopCall(int rc) {
  if (mosq_ == nullptr) return;
  // A callback, the return code or a changed socket can each show the loss, so all three are
  // checked.
  if (lost_ || rc != MOSQ_ERR_SUCCESS || mosquitto_socket(mosq_) != socket_) {
    // The most telling cause wins: the broker's refusal code, then a TLS error, then the plain
    // return code. The codes are read here because connectionLost clears connackRc_ through
    // dropClient.
    if (connackRc_ != 0) {
      connectionLost(faultOfConnack(connackRc_));
    } else if (rc == MOSQ_ERR_TLS || !lastTlsError_.empty()) {
      connectionLost(PublisherFault::Tls,
                     lastTlsError_.empty() ? mosquitto_strerror(rc) : lastTlsError_);
    } else {
      connectionLost(PublisherFault::NoConnection,
                     rc == MOSQ_ERR_ERRNO ? std::strerror(errno) : mosquitto_strerror(rc));
    }
    return;
  }
  // Told only now, outside libmosquitto: what the owner publishes in return is written at
  // once, and nothing is posted to the event loop for it.
  const int generation = generation_;
  if (justConnected_) {
    justConnected_ = false;
    // A clean session forgets subscriptions: each connection asks for them again.
    for (const auto& [filter, qos] : settings_.subscriptions) {
      const int rc = mosquitto_subscribe(mosq_, nullptr, filter.c_str(), qos);
      qCDebug(lcNetwork) << "subscribe" << filter.c_str() << "rc" << rc;
    }
    emit connected();
    if (generation_ != generation || mosq_ == nullptr) return;
  }
  std::vector<Received> received;
  // Taken out before emitting, because a slot that reaches dropClient clears received_ while the
  // loop would still be walking it.
  received.swap(received_);
  for (const Received& message : received) {
    if (generation_ != generation || !connected_) break;
    emit messageReceived(message.topic, message.payload, message.retained);
  }
  std::vector<int> acknowledged;
  acknowledged.swap(acknowledged_);
  for (const int mid : acknowledged) {
    // Lost meanwhile: the ids mean nothing now.
    if (generation_ != generation || !connected_) break;
    // Written with this-> because the local vector hides the signal of the same name.
    emit this->acknowledged(mid);
  }
  // Only queued packets need the write notifier, or it would fire on every turn of the loop.
  if (mosq_ != nullptr && writeNotifier_) writeNotifier_->setEnabled(mosquitto_want_write(mosq_));
}

// Runs inside a libmosquitto call, where the client must not be destroyed. A refusal is therefore
// only noted, and connected() is left to afterLoopCall.
void MqttClient::OnConnect(mosquitto*, void* self, int rc) {
  auto* client = static_cast<MqttClient*>(self);
  if (rc != 0) {
    client->connackRc_ = rc;
    client->lost_ = true;
    return;
  }
  client->connected_ = true;
  // Starts the period a connection must hold before the back-off returns to its first step.
  client->backoff_.Connected(client->running_.elapsed());
  PublisherStatus s = client->status_;
  s.fault = PublisherFault::None;
  s.connected = true;
  s.detail.clear();
  client->setStatus(s);
  client->justConnected_ = true;
}

void MqttClient::OnDisconnect(mosquitto*, void* self, int) {
  static_cast<MqttClient*>(self)->lost_ = true;
}

void MqttClient::OnPublish(mosquitto*, void* self, int mid) {
  // libmosquitto also reports QoS 0 messages here, once they are sent, so an id is the broker's
  // acknowledgement only for higher QoS.
  static_cast<MqttClient*>(self)->acknowledged_.push_back(mid);
}

void MqttClient::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
  auto* client = static_cast<MqttClient*>(self);
  if (message == nullptr || message->topic == nullptr || message->payloadlen < 0) return;
  const int bound = client->settings_.maxPayloadBytes;
  // A payload of exactly the bound still passes; the topic's length is not counted.
  if (bound > 0 && message->payloadlen > bound) {
    qCDebug(lcNetwork) << "dropped a message of" << message->payloadlen << "bytes on"
                       << message->topic;
    return;
  }
  // Topic and payload are copied because libmosquitto frees the message after the callback
  // returns.
  client->received_.push_back(
      {QString::fromUtf8(message->topic),
       QByteArray(static_cast<const char*>(message->payload), message->payloadlen),
       message->retain});
}

void MqttClient::OnLog(mosquitto*, void* self, int level, const char* text) {
  // Only error lines that mention SSL or TLS are kept, and a later one replaces an earlier one.
  if ((level & MOSQ_LOG_ERR) == 0 || text == nullptr) return;
  const std::string line = text;
  if (line.find("SSL") != std::string::npos || line.find("TLS") != std::string::npos) {
    static_cast<MqttClient*>(self)->lastTlsError_ = TlsReason(line);
  }
}

int MqttClient::Publish(const std::string& topic, const std::string& payload, int qos,
                        bool retain) {
  // Nothing is queued while offline: the owner gets -1 and has to send the message again after
  // connected().
  if (mosq_ == nullptr || !connected_) return -1;
  int mid = -1;
  const int rc = mosquitto_publish(mosq_, &mid, topic.c_str(), static_cast<int>(payload.size()),
                                   payload.data(), qos, retain);
  qCDebug(lcNetwork) << "publish" << topic.c_str() << "mid" << mid << "rc" << rc;
  if (rc != MOSQ_ERR_SUCCESS) {
    // The loss itself is handled on the next turn of the loop, not inside the caller.
    lost_ = true;
    // By then the client may already be gone, in which case afterLoopCall returns at once.
    QTimer::singleShot(0, this, [this] { afterLoopCall(MOSQ_ERR_NO_CONN); });
    return -1;
  }
  // The library may have written the packet already; the notifier is needed only for what is left.
  if (writeNotifier_) writeNotifier_->setEnabled(mosquitto_want_write(mosq_));
  return mid;
}

void MqttClient::StopCleanly(const std::string& topic, const std::string& payload, int waitMs) {
  // Stopped first, or a pending retry could open a new connection after the stop.
  retry_.stop();
  countdown_.stop();
  if (mosq_ != nullptr && connected_) {
    int mid = -1;
    mosquitto_publish(mosq_, &mid, topic.c_str(), static_cast<int>(payload.size()), payload.data(),
                      1, true);
    // Called after the publish so that the last message goes out ahead of the DISCONNECT packet.
    mosquitto_disconnect(mosq_);
    // The program is ending: a short blocking wait for the last bytes to leave is fine.
    QElapsedTimer waited;
    waited.start();
    // The Qt loop does not run here, so the library is driven by hand. The wait covers bytes
    // leaving, not the broker's acknowledgement, and may pass waitMs by about one 50 ms turn.
    while (mosquitto_socket(mosq_) >= 0 && mosquitto_want_write(mosq_) &&
           waited.elapsed() < waitMs) {
      if (mosquitto_loop(mosq_, 50, 1) != MOSQ_ERR_SUCCESS) break;
    }
    qCInfo(lcNetwork).noquote() << "MQTT: disconnected cleanly";
  }
  // Cleared directly, so a deliberate stop emits no disconnected().
  connected_ = false;
  dropClient();
}

void MqttClient::connectionLost(PublisherFault fault, const std::string& detail) {
  const bool wasConnected = connected_;
  // Has to come before scheduleRetry draws the next delay, since a connection that held long
  // enough brings the step back to its start.
  if (wasConnected) backoff_.Disconnected(running_.elapsed());
  connected_ = false;
  dropClient();
  // Emitted after the client is dropped, so a slot sees IsConnected() false and Publish returns
  // -1. An attempt that never got through emits nothing.
  if (wasConnected) emit disconnected();
  scheduleRetry(fault, detail);
}

void MqttClient::scheduleRetry(PublisherFault fault, const std::string& detail) {
  // Each call lengthens the following wait, so a failure should get here only once.
  const std::int64_t delayMs = backoff_.NextDelayMs();
  if (!detail.empty()) qCDebug(lcNetwork) << "connection failed:" << detail.c_str();
  retry_.start(static_cast<int>(delayMs));
  countdown_.start();
  PublisherStatus s = status_;
  s.fault = fault;
  s.connected = false;
  s.detail = detail;
  // Rounded up: 1250 ms shows as 2 s, and 0 is left to mean trying now.
  s.retryInS = (delayMs + 999) / 1000;
  setStatus(s);
}

void MqttClient::updateRetryText() {
  if (!retry_.isActive()) return;
  PublisherStatus s = status_;
  s.retryInS = (retry_.remainingTime() + 999) / 1000;
  setStatus(s);
}

void MqttClient::dropClient() {
  housekeeping_.stop();
  // The notifiers go before mosquitto_destroy closes the socket they watch.
  readNotifier_.reset();
  writeNotifier_.reset();
  if (mosq_ != nullptr) {
    mosquitto_destroy(mosq_);
    mosq_ = nullptr;
  }
  socket_ = -1;
  lost_ = false;
  justConnected_ = false;
  // Message ids belong to one client, so ids still waiting here must not be matched with the next
  // one's messages. connected_ is left to the callers, which need its old value.
  acknowledged_.clear();
  received_.clear();
  connackRc_ = 0;
}

PublisherFault MqttClient::faultOfConnack(int rc) const {
  if (rc == kConnackBadCredentials || rc == kConnackNotAuthorised) {
    // Without a user there is no password to be wrong, so codes 4 and 5 mean not authorised; with
    // one, both are told as bad credentials. Other codes, such as 3 for server unavailable, count
    // as no connection.
    return settings_.user.empty() ? PublisherFault::NotAuthorised : PublisherFault::BadCredentials;
  }
  return PublisherFault::NoConnection;
}

void MqttClient::setStatus(PublisherStatus status) {
  const bool changed = status.fault != status_.fault || status.connected != status_.connected;
  const bool notice = status.fault != status_.fault && status.fault != PublisherFault::None;
  // Taken before status_ is replaced. A countdown from 8 to 7 s changes only the text, so it is
  // emitted but not logged; a change of fault or connection is both. A status with the same text
  // and state is dropped.
  const std::string before = PublisherStatusText(status_);
  status_ = std::move(status);
  const std::string text = PublisherStatusText(status_);
  if (text == before && !changed) return;
  if (changed) qCInfo(lcNetwork).noquote() << QString::fromStdString(text);
  emit statusChanged(QString::fromStdString(text), notice);
}

}  // namespace ormik

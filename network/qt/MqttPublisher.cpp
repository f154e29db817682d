#include "MqttPublisher.h"

#include "CredentialsFile.h"
#include "JournalEventSource.h"
#include "NetworkTrace.h"
#include "Payloads.h"
#include "PublisherStatus.h"

namespace ormik {

namespace {

constexpr int kStopWaitMs = 1000;
const std::string kOnline = "online";
const std::string kOffline = "offline";

}  // namespace

MqttPublisher::MqttPublisher(Settings settings, WallClock& clock, QObject* parent)
    : QObject(parent),
      settings_(std::move(settings)),
      clock_(clock),
      topics_(TopicsFor(settings_.name)) {
  monotonic_.start();
  if (settings_.journalPath.isEmpty()) {
    memory_ = std::make_unique<MemoryEventSource>();
    rules_ = std::make_unique<JournalRules>(*memory_, clock_);
    source_ = memory_.get();
  } else {
    journal_ = std::make_unique<JournalEventSource>(
        settings_.journalPath, QString::fromStdString("mqtt:" + settings_.name));
    source_ = journal_.get();
    ackStore_ = journal_.get();
  }
  forwarder_ = std::make_unique<EventForwarder>(*source_);
  weightTimer_.setSingleShot(true);
  connect(&weightTimer_, &QTimer::timeout, this, &MqttPublisher::onWeightDue);
  saveTimer_.setSingleShot(true);
  connect(&saveTimer_, &QTimer::timeout, this, &MqttPublisher::onSaveDue);
}

MqttPublisher::~MqttPublisher() = default;

void MqttPublisher::Start() {
  MqttClient::Settings client;
  client.endpoint = settings_.endpoint;
  client.clientId = "ormik-" + settings_.name;
  client.caFile = settings_.caFile;
  client.keepAliveS = settings_.keepAliveS;
  client.willTopic = topics_.status;
  client.willPayload = kOffline;
  if (!settings_.credentialsPath.isEmpty()) {
    std::string error;
    const auto credentials = ReadCredentialsFile(settings_.credentialsPath, error);
    if (!credentials) {
      PublisherStatus status;
      status.fault = PublisherFault::CredentialsRefused;
      status.detail = error;
      const QString text = QString::fromStdString(PublisherStatusText(status));
      qCWarning(lcNetwork).noquote() << text;
      setStatus(text, true);
      return;  // the console runs on; nothing is published
    }
    client.user = credentials->user;
    client.password = credentials->password;
  }
  if (const std::string warning =
          PlainCredentialsWarning(settings_.endpoint, !settings_.credentialsPath.isEmpty());
      !warning.empty()) {
    const QString text = QString::fromStdString(warning);
    qCWarning(lcNetwork).noquote() << text;
    setStatus(text, true);
  }
  if (journal_) {
    forwarder_->Begin(journal_->Load());
    forwarder_->Available(journal_->LastSeq());
  } else {
    rules_->ProgramStarted(settings_.program, std::nullopt);
    if (!linkState_.empty()) rules_->LinkChanged(linkState_, linkText_);
    forwarder_->Available(memory_->lastSeq());
  }
  client_ = std::make_unique<MqttClient>(std::move(client), this);
  connect(client_.get(), &MqttClient::statusChanged, this, &MqttPublisher::setStatus);
  connect(client_.get(), &MqttClient::connected, this, &MqttPublisher::onConnected);
  connect(client_.get(), &MqttClient::disconnected, this, &MqttPublisher::onDisconnected);
  connect(client_.get(), &MqttClient::acknowledged, this, &MqttPublisher::onAcknowledged);
  client_->Start();
}

void MqttPublisher::Stop() {
  weightTimer_.stop();
  saveTimer_.stop();
  if (!client_) return;
  if (rules_) {
    rules_->ProgramStopped();
    forwarder_->Available(memory_->lastSeq());
    pump();
  }
  saveAck(true);
  client_->StopCleanly(topics_.status, kOffline, kStopWaitMs);
  client_.reset();
}

void MqttPublisher::Report(const ConsoleEvent& event) {
  if (rules_) {
    rules_->Report(event);
    forwarder_->Available(memory_->lastSeq());
    pump();
  }
  if (throttle_.Changed(tracker_.Apply(event), nowMs())) {
    publishState();
  } else if (const std::int64_t dueIn = throttle_.DueInMs(nowMs());
             dueIn >= 0 && !weightTimer_.isActive()) {
    weightTimer_.start(static_cast<int>(dueIn));
  }
}

void MqttPublisher::LinkChanged(const std::string& state, const std::string& text) {
  if (state == linkState_ && text == linkText_) return;
  linkState_ = state;
  linkText_ = text;
  if (rules_ && client_) {  // before Start, the program's start record comes first
    rules_->LinkChanged(state, text);
    forwarder_->Available(memory_->lastSeq());
    pump();
  }
  publishLink();
}

void MqttPublisher::JournalCommitted(qint64 lastSeq) {
  forwarder_->Available(lastSeq);
  pump();
}

void MqttPublisher::onConnected() {
  client_->Publish(topics_.status, kOnline, 1, true);
  publishLink();
  publishState();
  forwarder_->Connected();
  pump();
}

void MqttPublisher::onDisconnected() {
  forwarder_->Disconnected();
  saveAck(true);
}

void MqttPublisher::onAcknowledged(int mid) {
  forwarder_->Acknowledged(mid);
  pump();
  if (ackStore_ != nullptr && !saveTimer_.isActive()) {
    saveTimer_.start(static_cast<int>(EventForwarder::kSaveGapMs));
  }
}

void MqttPublisher::onWeightDue() {
  if (throttle_.Due(nowMs())) publishState();
}

void MqttPublisher::onSaveDue() {
  saveAck(false);
  // Not kept yet (the writer held the file, or too soon after the last): later.
  if (forwarder_->AckToSave(nowMs() + EventForwarder::kSaveGapMs) != 0) {
    saveTimer_.start(static_cast<int>(EventForwarder::kSaveGapMs));
  }
}

void MqttPublisher::publishState() {
  throttle_.Published(nowMs());
  if (!client_ || !client_->IsConnected()) return;  // sent on connect
  // QoS 0: the newest state is what counts, and it is sent again on every connect.
  client_->Publish(topics_.state, StatePayload(tracker_.state(), clock_.Now()), 0, true);
}

void MqttPublisher::publishLink() {
  if (!client_ || !client_->IsConnected() || linkState_.empty()) return;
  client_->Publish(topics_.link, LinkPayload(linkState_, linkText_), 1, true);
}

void MqttPublisher::pump() {
  if (!client_ || !client_->IsConnected()) return;
  for (const auto& out : forwarder_->TakeNext()) {
    const int mid = client_->Publish(topics_.event, out.payload, 1, false);
    if (mid < 0) return;  // the connection is being lost; all is sent again after it
    forwarder_->Sent(out.seq, mid);
  }
}

void MqttPublisher::saveAck(bool now) {
  if (ackStore_ == nullptr) return;
  const std::int64_t at = nowMs();
  const std::int64_t seq = now ? forwarder_->ackedSeq() : forwarder_->AckToSave(at);
  if (seq > 0 && ackStore_->Save(seq)) forwarder_->AckSaved(seq, at);
}

void MqttPublisher::setStatus(const QString& text, bool notice) {
  statusText_ = text;
  emit statusChanged(text, notice);
}

}  // namespace ormik

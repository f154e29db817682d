#include "MqttPublisher.h"

#include <algorithm>

#include "CredentialsFile.h"
#include "NetworkTrace.h"
#include "PagedEventSource.h"
#include "Payloads.h"
#include "PublisherJournalThread.h"
#include "PublisherStatus.h"

namespace ormik {

namespace {

constexpr int kStopWaitMs = 1000;
constexpr int kRetryJournalMs = 2000;
// A journal that cannot be read is told only when it lasts: at a start the writer's thread
// may still be making the file, which the first commit then shows done.
constexpr std::int64_t kTellJournalWaitMs = 5000;
// Records read from the file at a time: a backlog after an outage goes out in few reads.
constexpr std::size_t kJournalPage = 200;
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
    forwarder_ = std::make_unique<EventForwarder>(*source_);
  } else {
    openJournal();
  }
  weightTimer_.setSingleShot(true);
  connect(&weightTimer_, &QTimer::timeout, this, &MqttPublisher::onWeightDue);
  saveTimer_.setSingleShot(true);
  connect(&saveTimer_, &QTimer::timeout, this, &MqttPublisher::onSaveDue);
  retryTimer_.setSingleShot(true);
  connect(&retryTimer_, &QTimer::timeout, this, &MqttPublisher::beginFromJournal);
}

// The journal's thread goes first: it keeps the last acknowledged seq before it ends.
MqttPublisher::~MqttPublisher() {
  journalThread_.reset();
}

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
  if (journalThread_) {
    if (!begun_) beginFromJournal();
  } else {
    begun_ = true;
    rules_->ProgramStarted(settings_.program, std::nullopt);
    if (!linkState_.empty()) rules_->LinkChanged(linkState_, linkText_);
    forwarder_->Available(memory_->lastSeq());
  }
  client_ = std::make_unique<MqttClient>(std::move(client), this);
  connect(client_.get(), &MqttClient::statusChanged, this,
          [this](const QString& text, bool notice) {
            clientStatus_ = text;
            setStatus(text, notice);
          });
  connect(client_.get(), &MqttClient::connected, this, &MqttPublisher::onConnected);
  connect(client_.get(), &MqttClient::disconnected, this, &MqttPublisher::onDisconnected);
  connect(client_.get(), &MqttClient::acknowledged, this, &MqttPublisher::onAcknowledged);
  client_->Start();
}

void MqttPublisher::beginFromJournal() {
  if (beginning_) return;  // asked again when this answer comes
  beginning_ = true;
  retryTimer_.stop();
  journalThread_->Begin([this](const PublisherJournalThread::Beginning& beginning) {
    beginning_ = false;
    if (!beginning.acked || !beginning.lastSeq) {
      // Not from 0: that would publish the whole history again. Tried again shortly, and at
      // once when the writer next commits.
      if (!waitingSinceMs_) waitingSinceMs_ = nowMs();
      const QString text = QStringLiteral("Публикация ждёт журнал: %1").arg(beginning.error);
      if (nowMs() - *waitingSinceMs_ >= kTellJournalWaitMs && text != statusText_) {
        qCWarning(lcNetwork).noquote() << text;
        setStatus(text, true);
        journalWaitShown_ = true;
      }
      retryTimer_.start(kRetryJournalMs);
      return;
    }
    waitingSinceMs_.reset();
    // The wait, if it was told, is over: the connection's own state again.
    if (journalWaitShown_ && statusText_ != clientStatus_) setStatus(clientStatus_, false);
    journalWaitShown_ = false;
    journalPages_->SetStream(beginning.stream);
    forwarder_->Begin(*beginning.acked);
    // Commits told while the file was being read count too.
    forwarder_->Available(std::max<std::int64_t>(*beginning.lastSeq, lastCommitted_));
    begun_ = true;
    pump();
  });
}

void MqttPublisher::Stop() {
  weightTimer_.stop();
  saveTimer_.stop();
  retryTimer_.stop();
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
  lastCommitted_ = std::max<std::int64_t>(lastCommitted_, lastSeq);
  if (journalThread_) followOrder(orders_.Committed());
  if (!begun_) {
    // The file is there now: where the last run got to can be read.
    if (journalThread_) beginFromJournal();
    return;
  }
  forwarder_->Available(lastSeq);
  pump();
}

void MqttPublisher::openJournal() {
  if (!journalThread_) journalThread_ = std::make_unique<PublisherJournalThread>();
  // Answers about the file left behind are dropped from here on.
  journalThread_->Open(settings_.journalPath, QString::fromStdString("mqtt:" + settings_.name));
  journalPages_ = std::make_unique<PagedEventSource>(
      [this](std::int64_t afterSeq, std::size_t max) {
        journalThread_->Read(afterSeq, max, [this, afterSeq](std::vector<StoredEvent> events) {
          if (journalPages_->Delivered(afterSeq, std::move(events))) pump();
        });
      },
      kJournalPage);
  source_ = journalPages_.get();
  forwarder_ = std::make_unique<EventForwarder>(*source_);
  saving_ = false;
  beginning_ = false;  // an answer about the old file is dropped
  waitingSinceMs_.reset();
  journalWaitShown_ = false;
  lastCommitted_ = 0;
  followOrder(orders_.Moved());
}

void MqttPublisher::followOrder(const std::optional<OrderFollower::Read>& read) {
  if (!read) return;
  journalThread_->FollowOrder(
      *read, [this, read = *read](std::optional<OrderFollower::Found> found) {
        bool changed = false;
        const std::optional<OrderFollower::Read> next = orders_.Answered(read, found, &changed);
        if (changed) publishState();
        followOrder(next);
      });
}

void MqttPublisher::PortSwitched(const JournalRules::PortSwitch& change,
                                 const QString& journalPath) {
  settings_.program.port = change.to;
  if (rules_) {
    rules_->PortSwitchedAway(change);
    rules_->ProgramStarted(settings_.program, JournalRules::Resume{}, &change);
    forwarder_->Available(memory_->lastSeq());
    pump();
    return;
  }
  if (journalPath.isEmpty() || journalPath == settings_.journalPath) return;
  // What the broker acknowledged from the old file stays kept in it.
  saveAck(true);
  settings_.journalPath = journalPath;
  openJournal();
  begun_ = false;
  if (client_ && client_->IsConnected()) forwarder_->Connected();
  beginFromJournal();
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
  if (journalThread_ && !saveTimer_.isActive()) {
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
  client_->Publish(topics_.state, StatePayload(tracker_.state(), clock_.Now(), orders_.running()),
                   0, true);
}

void MqttPublisher::publishLink() {
  if (!client_ || !client_->IsConnected() || linkState_.empty()) return;
  client_->Publish(topics_.link, LinkPayload(linkState_, linkText_), 1, true);
}

void MqttPublisher::pump() {
  if (!client_ || !client_->IsConnected() || !begun_) return;
  for (const auto& out : forwarder_->TakeNext()) {
    const int mid = client_->Publish(topics_.event, out.payload, 1, false);
    if (mid < 0) return;  // the connection is being lost; all is sent again after it
    forwarder_->Sent(out.seq, mid);
  }
}

void MqttPublisher::saveAck(bool now) {
  if (!journalThread_ || !begun_) return;
  const std::int64_t at = nowMs();
  const std::int64_t seq = now ? forwarder_->ackedSeq() : forwarder_->AckToSave(at);
  // A save already on its way is let finish; the timer asks again after it.
  if (seq <= 0 || (saving_ && !now)) return;
  saving_ = true;
  journalThread_->Save(seq, [this, seq, at](bool saved) {
    saving_ = false;
    if (saved) forwarder_->AckSaved(seq, at);
  });
}

void MqttPublisher::setStatus(const QString& text, bool notice) {
  statusText_ = text;
  emit statusChanged(text, notice);
}

}  // namespace ormik

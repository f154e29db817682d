#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

#include "ConsoleEvents.h"
#include "EventForwarder.h"
#include "JournalRules.h"
#include "MemoryEventSource.h"
#include "MqttClient.h"
#include "MqttPublisherSettings.h"
#include "MqttTopics.h"
#include "OrderFollow.h"
#include "ScaleState.h"
#include "StateThrottle.h"
#include "WallClock.h"

namespace ormik {

class PagedEventSource;
class PublisherJournalThread;

// Publishes the console to the plant's broker under ormik/NAME/: status (online/offline,
// retained, the last will), link (retained), state (retained JSON, on change, the weight at
// most twice a second; with the running order's progress as the journal's file says it)
// and event (every journal record, QoS 1, in order, store and
// forward). It only observes: nothing it does reaches the line or the form, and it
// subscribes to nothing.
//
// With the journal's file, records are read from it after the seq the broker last
// acknowledged (kept in the file), so nothing is lost across broker outages and restarts.
// Without one, the publisher turns the console's events into records itself and keeps
// them in memory: nothing is lost while the broker is away, but a restart starts afresh.
class MqttPublisher : public QObject, public ConsoleEvents {
  Q_OBJECT

 public:
  using Settings = MqttPublisherSettings;

  MqttPublisher(Settings settings, WallClock& clock, QObject* parent = nullptr);
  ~MqttPublisher() override;
  MqttPublisher(const MqttPublisher&) = delete;
  MqttPublisher& operator=(const MqttPublisher&) = delete;

  void Start();
  // Publishes what is pending and "offline", then disconnects cleanly.
  void Stop();

  void Report(const ConsoleEvent& event) override;
  // The controller link's state: `state` machine-readable, `text` as in status panel 0.
  void LinkChanged(const std::string& state, const std::string& text);
  // The journal has records up to `lastSeq` on disk.
  void JournalCommitted(qint64 lastSeq);
  // The console moved to another port. With a journal, records are read from `journalPath`
  // now (its own stream and acknowledged seq); without one, the old port's run ends and the
  // new one's begins, with fresh baselines, as the journal does it.
  void PortSwitched(const JournalRules::PortSwitch& change, const QString& journalPath);

  QString statusText() const { return statusText_; }
  const MqttTopics& topics() const { return topics_; }
  std::int64_t ackedSeq() const { return forwarder_ ? forwarder_->ackedSeq() : 0; }

 signals:
  // The publisher's state for the window and the trace; `notice` when a new kind of fault
  // began (not for a count-down or a reconnect).
  void statusChanged(const QString& text, bool notice);

 private:
  void onConnected();
  void onDisconnected();
  void onAcknowledged(int mid);
  void onWeightDue();
  void onSaveDue();
  void publishState();
  void publishLink();
  void pump();
  void saveAck(bool now);
  void openJournal();
  // One read of the running order, on the journal's thread; the state is published again
  // when the order it leaves differs.
  void followOrder(const std::optional<OrderFollower::Read>& read);
  // Reads where the last run got to, then publishes; tried again later when it cannot be
  // read.
  void beginFromJournal();
  void setStatus(const QString& text, bool notice);
  std::int64_t nowMs() const { return monotonic_.elapsed(); }

  Settings settings_;
  WallClock& clock_;
  MqttTopics topics_;
  std::unique_ptr<MemoryEventSource> memory_;
  std::unique_ptr<JournalRules> rules_;  // only without a journal
  // With the journal: its file is read and the acknowledged seq kept on a thread of its own.
  std::unique_ptr<PublisherJournalThread> journalThread_;
  std::unique_ptr<PagedEventSource> journalPages_;
  bool saving_ = false;             // an acknowledged seq is on its way to the file
  std::int64_t lastCommitted_ = 0;  // the journal's last seq on disk, as last told
  OrderFollower orders_;            // the running order, as the journal's file says it
  EventSource* source_ = nullptr;
  std::unique_ptr<EventForwarder> forwarder_;
  std::unique_ptr<MqttClient> client_;
  ScaleStateTracker tracker_;
  StateThrottle throttle_;
  std::string linkState_;
  std::string linkText_;
  // Single-shot, started only when needed: an idle publisher wakes the program for nothing.
  QTimer weightTimer_;      // a held-back weight
  QTimer saveTimer_;        // the acknowledged seq to keep
  QTimer retryTimer_;       // the journal could not be read at the start
  bool begun_ = false;      // the acknowledged seq is known: records may be published
  bool beginning_ = false;  // reading where the last run got to
  std::optional<std::int64_t> waitingSinceMs_;  // the journal could not be read since
  bool journalWaitShown_ = false;               // the wait for the journal is what the status says
  QString clientStatus_;                        // the connection's own last state
  QElapsedTimer monotonic_;
  QString statusText_;
};

}  // namespace ormik

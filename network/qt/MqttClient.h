#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MqttUrl.h"
#include "PublisherStatus.h"
#include "ReconnectBackoff.h"

struct mosquitto;
struct mosquitto_message;

namespace ormik {

// One connection to the broker through libmosquitto, driven from the Qt event loop: the
// broker's name is looked up asynchronously (QHostInfo), the connection is made without
// blocking, the socket is watched by QSocketNotifiers (the write one only while libmosquitto
// has something to write) and its housekeeping (keep-alive pings) runs on a timer. No thread
// of its own. A lost or refused connection is tried again after a back-off of up to 30 s;
// each attempt starts with a fresh client, so nothing from the last connection is resent
// behind the owner's back; the topics subscribed to are asked for again on every connection
// (retained messages then come again). Lives on the GUI thread.
class MqttClient : public QObject {
  Q_OBJECT

 public:
  struct Settings {
    MqttEndpoint endpoint;
    std::string clientId;
    std::string caFile;  // TLS: empty for the system's CA store
    std::string user;    // empty: no credentials
    std::string password;
    int keepAliveS = 30;
    std::string willTopic;  // retained, QoS 1, sent by the broker if the console vanishes
    std::string willPayload;
    // Topic filters subscribed to on every connection, with their QoS.
    std::vector<std::pair<std::string, int>> subscriptions;
    // Messages longer than this are dropped as they arrive, unread (0: no bound).
    int maxPayloadBytes = 0;
  };

  explicit MqttClient(Settings settings, QObject* parent = nullptr);
  ~MqttClient() override;
  MqttClient(const MqttClient&) = delete;
  MqttClient& operator=(const MqttClient&) = delete;

  void Start();
  // Publishes `payload` to `topic`; the message id, or -1 when not connected or refused.
  int Publish(const std::string& topic, const std::string& payload, int qos, bool retain);
  // Publishes a last message, disconnects cleanly (the broker then drops the will) and
  // waits at most `waitMs` for it to leave. Nothing happens when not connected.
  void StopCleanly(const std::string& topic, const std::string& payload, int waitMs);

  bool IsConnected() const { return connected_; }
  const PublisherStatus& status() const { return status_; }
  QString statusText() const;

 signals:
  void connected();
  void disconnected();
  void acknowledged(int mid);
  // A message on a topic subscribed to (told after `connected`, once libmosquitto's call
  // has returned).
  void messageReceived(const QString& topic, const QByteArray& payload, bool retained);
  // The status text changed; `notice` when a new kind of fault began (not for a
  // count-down or a reconnect).
  void statusChanged(const QString& text, bool notice);

 private:
  static void OnConnect(mosquitto* mosq, void* self, int rc);
  static void OnDisconnect(mosquitto* mosq, void* self, int rc);
  static void OnPublish(mosquitto* mosq, void* self, int mid);
  static void OnMessage(mosquitto* mosq, void* self, const mosquitto_message* message);
  static void OnLog(mosquitto* mosq, void* self, int level, const char* text);

  void lookUp();
  void connectTo(const QString& address);
  void onReadable();
  void onWritable();
  void onHousekeeping();
  // After every call into libmosquitto: drop a lost connection, watch for writes.
  void afterLoopCall(int rc);
  void connectionLost(PublisherFault fault, const std::string& detail = {});
  void scheduleRetry(PublisherFault fault, const std::string& detail);
  void updateRetryText();
  void dropClient();
  void setStatus(PublisherStatus status);
  PublisherFault faultOfConnack(int rc) const;

  Settings settings_;
  mosquitto* mosq_ = nullptr;
  std::unique_ptr<QSocketNotifier> readNotifier_;
  std::unique_ptr<QSocketNotifier> writeNotifier_;
  int socket_ = -1;
  QTimer housekeeping_;
  QTimer retry_;
  QTimer countdown_;  // refreshes "повтор через N с" once a second
  ReconnectBackoff backoff_;
  QElapsedTimer running_;  // the backoff's time
  std::int64_t retryAtMs_ = 0;
  int lookupId_ = -1;
  int generation_ = 0;  // one per client, so that a late callback of an old one is ignored
  bool connected_ = false;
  // Set inside libmosquitto's callbacks, acted on once the call into it has returned.
  bool lost_ = false;
  bool justConnected_ = false;
  std::vector<int> acknowledged_;
  struct Received {
    QString topic;
    QByteArray payload;
    bool retained = false;
  };
  std::vector<Received> received_;
  int connackRc_ = 0;
  std::string lastTlsError_;
  PublisherStatus status_;
};

}  // namespace ormik

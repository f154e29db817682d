#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>

#include "MqttClient.h"
#include "PlantOverview.h"

namespace ormik {

// The broker's side of the overview: a subscriber of its own (MqttClient on the event loop,
// no thread) to every scale's status, link, state and events, which it reads into the
// overview. Reconnects by itself; what the broker said before a loss stays, shown as not
// live. Read-only: it publishes nothing.
class PlantLiveFeed : public QObject {
  Q_OBJECT

 public:
  struct Settings {
    std::string url;          // mqtt://host[:port] or mqtts://...
    std::string caFile;       // TLS: empty for the system's CA store
    QString credentialsPath;  // user and password; empty for none
    int keepAliveS = 30;
  };

  PlantLiveFeed(Settings settings, PlantOverview& overview, QObject* parent = nullptr);
  ~PlantLiveFeed() override;

  // Connects; false, with the reason in statusText(), when it cannot even try (a bad
  // address, a credentials file others may read).
  bool Start();
  const QString& statusText() const { return status_; }

 signals:
  // What the broker said changed the scale's tile.
  void scaleChanged(const QString& scale);
  // The broker's connection came or went.
  void connectionChanged(bool connected);
  // The status line; `notice` when a new kind of fault began.
  void statusChanged(const QString& text, bool notice);

 private:
  void received(const QString& topic, const QByteArray& payload);
  void setStatus(const QString& text, bool notice);

  Settings settings_;
  PlantOverview& overview_;
  std::unique_ptr<MqttClient> client_;
  QString status_;
};

}  // namespace ormik

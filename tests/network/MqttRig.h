#pragma once
// A real broker, subscribers and the simulator for the publisher's tests: mosquitto on
// 127.0.0.1 at a free port with a configuration written here, mosquitto_sub as the plant's
// consumer, ormik-sim on a pseudo-terminal. Each is stopped when its object goes.

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <csignal>
#include <vector>

#include "ServerTools.h"
#include "SimRig.h"

namespace ormik::test {

// True when `tools` are all installed; otherwise `why` says which is missing.
inline bool HaveTools(const QStringList& tools, QString& why) {
  for (const QString& tool : tools) {
    if (FindTool(tool).isEmpty()) {
      why =
          tool + QStringLiteral(" is not installed (Debian packages mosquitto, mosquitto-clients)");
      return false;
    }
  }
  return true;
}

class Broker {
 public:
  explicit Broker(QString dir) : dir_(std::move(dir)) {}
  ~Broker() { Kill(); }

  // Lines added to the configuration (password_file, a TLS listener, ...).
  QString extra;
  bool anonymous = true;

  bool Start() {
    if (port_ == 0) port_ = FreePort();
    QFile conf(dir_ + QStringLiteral("/mosquitto.conf"));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    conf.write(QStringLiteral("listener %1 127.0.0.1\n"
                              "allow_anonymous %2\n"
                              "persistence true\n"
                              "persistence_location %3/\n"
                              "log_dest stderr\n"
                              "%4")
                   .arg(port_)
                   .arg(anonymous ? QStringLiteral("true") : QStringLiteral("false"), dir_,
                        // Run as root, mosquitto would switch to its own user, which may
                        // not read the test's private folder.
                        geteuid() == 0 ? QStringLiteral("user root\n") : QString())
                   .toUtf8());
    conf.write(extra.toUtf8());
    conf.close();
    process_.setStandardErrorFile(dir_ + QStringLiteral("/broker.log"), QIODevice::Append);
    process_.start(FindTool(QStringLiteral("mosquitto")), {QStringLiteral("-c"), conf.fileName()});
    if (!process_.waitForStarted(5000)) return false;
    for (int i = 0; i < 50; ++i) {
      if (PortOpen(port_)) return true;
      QTest::qWait(100);
    }
    return false;
  }
  // Stops as the service would be stopped: the broker keeps its sessions on disk.
  void Terminate() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    process_.waitForFinished(5000);
  }
  void Kill() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
  }
  int port() const { return port_; }
  void setPort(int port) { port_ = port; }

 private:
  QString dir_;
  int port_ = 0;
  QProcess process_;
};

// One message as mosquitto_sub printed it.
struct Message {
  bool retained = false;
  int qos = 0;
  double receivedS = 0.0;  // Unix time with a fraction
  QString topic;
  QByteArray payload;
  QJsonObject json() const { return QJsonDocument::fromJson(payload).object(); }
};

class Subscriber {
 public:
  ~Subscriber() { Stop(); }

  // Subscribes to `topic` with QoS 1; `extra`: e.g. a persistent session (-c -i ID).
  bool Start(int port, const QString& topic, const QStringList& extra = {}) {
    QStringList args{QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
                     QStringLiteral("-p"), QString::number(port),
                     QStringLiteral("-q"), QStringLiteral("1"),
                     QStringLiteral("-F"), QStringLiteral("%r %q %U %t %p"),
                     QStringLiteral("-t"), topic};
    args << extra;
    process_.start(FindTool(QStringLiteral("mosquitto_sub")), args);
    if (!process_.waitForStarted(5000)) return false;
    QTest::qWait(300);  // subscribed before anything is published
    return process_.state() == QProcess::Running;
  }
  void Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    process_.waitForFinished(3000);
  }

  std::vector<Message> Messages(const QString& topic = {}) {
    buffer_ += process_.readAllStandardOutput();
    std::vector<Message> out;
    for (const QByteArray& line : buffer_.split('\n')) {
      const QList<QByteArray> parts = line.split(' ');
      if (parts.size() < 5) continue;
      Message m;
      m.retained = parts[0] == "1";
      m.qos = parts[1].toInt();
      m.receivedS = parts[2].toDouble();
      m.topic = QString::fromUtf8(parts[3]);
      m.payload =
          line.mid(parts[0].size() + parts[1].size() + parts[2].size() + parts[3].size() + 4);
      if (topic.isEmpty() || m.topic == topic) out.push_back(m);
    }
    return out;
  }

 private:
  QProcess process_;
  QByteArray buffer_;
};

}  // namespace ormik::test

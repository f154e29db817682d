#pragma once

#include <QObject>
#include <memory>

#include "CommandLine.h"
#include "ConsoleEvents.h"
#include "JournalService.h"
#include "LinkStatus.h"
#include "PlantPublisher.h"
#include "QtErrorReport.h"
#include "QtWallClock.h"

namespace ormik {

class MainWindow;
class QtSerialLink;

// The plant network in the program, when --mqtt is given: the publisher (opened from its
// module, ormik-mqtt), fed by the console's events, the link's changes and the journal's
// commits; its state in status panel 0's tooltip and, once per change of fault, in a box
// that blocks nothing.
class NetworkService : public QObject, private PlantPublisherStatus {
  Q_OBJECT

 public:
  // The keep-alive in seconds comes from ORMIK_MQTT_KEEPALIVE_S when set (5 to 3600, for
  // tests), otherwise 30.
  NetworkService(const ConsoleOptions& options, MainWindow& window, QtSerialLink& link,
                 JournalService& journal);
  // Stops cleanly when Stop was not called.
  ~NetworkService() override;
  NetworkService(const NetworkService&) = delete;
  NetworkService& operator=(const NetworkService&) = delete;

  // Publishes "offline" and disconnects cleanly.
  void Stop();
  // Null when the publisher's module could not be opened (the window says so).
  ConsoleEvents* events() { return publisher_.get(); }
  // The notice box, while it is on screen.
  QMessageBox* openNotice() const { return notice_.openBox(); }

  // The scale's name for the topics: the given one, or the host name, fit for a topic.
  static std::string TopicName(const std::string& given);

 private:
  void PublisherStatusChanged(const QString& text, bool notice) override;

  MainWindow& window_;
  QtWallClock clock_;
  QtErrorReport notice_;
  std::unique_ptr<PlantPublisher> publisher_;
  bool stopped_ = false;
};

}  // namespace ormik

#pragma once

#include <QObject>
#include <QTimer>

#include "CommandLine.h"
#include "ConsoleEventsFanOut.h"
#include "JournalService.h"
#include "JournalStatusView.h"
#include "MainWindow.h"
#include "NetworkService.h"
#include "QtBeeper.h"
#include "QtClock.h"
#include "QtErrorReport.h"
#include "QtSerialLink.h"
#include "WghtMain.h"

namespace ormik {

// Everything the running program consists of: the window, the link on the chosen device,
// the clock, the bell, the error box, the console and its 100 ms tick. Needs a
// QApplication. Closing the window ends the program at once, a request outstanding or not.
class ConsoleProgram {
 public:
  explicit ConsoleProgram(const ConsoleOptions& options);
  ~ConsoleProgram();
  ConsoleProgram(const ConsoleProgram&) = delete;
  ConsoleProgram& operator=(const ConsoleProgram&) = delete;

  // Shows the window maximised; the tick is already running.
  void Show();

  MainWindow& window() { return window_; }
  QtSerialLink& link() { return link_; }
  TFrmMainWght& console() { return console_; }
  JournalService& journal() { return journal_; }
  JournalStatusView& journalView() { return journalView_; }
  // The plant network's publisher; null without --mqtt.
  NetworkService* network() { return network_.get(); }

 private:
  MainWindow window_;
  QtSerialLink link_;
  QtClock clock_;
  QtBeeper beeper_;
  QtErrorReport errorReport_;
  JournalService journal_;  // outlives the console, which reports to it
  JournalStatusView journalView_;
  ConsoleEventsFanOut events_;
  std::unique_ptr<NetworkService> network_;  // outlives the console, which reports to it
  TFrmMainWght console_;
  QTimer tick_;
  QMetaObject::Connection lastWindowClosed_;
};

}  // namespace ormik

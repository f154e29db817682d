#pragma once

#include <QObject>
#include <QTimer>

#include "CommandLine.h"
#include "JournalService.h"
#include "JournalStatusView.h"
#include "MainWindow.h"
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

 private:
  MainWindow window_;
  QtSerialLink link_;
  QtClock clock_;
  QtBeeper beeper_;
  QtErrorReport errorReport_;
  JournalService journal_;  // outlives the console, which reports to it
  JournalStatusView journalView_;
  TFrmMainWght console_;
  QTimer tick_;
  QMetaObject::Connection lastWindowClosed_;
};

}  // namespace ormik

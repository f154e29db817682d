#pragma once

#include <QObject>
#include <QTimer>

#include "AlarmBeepGate.h"
#include "AlarmBoard.h"
#include "ConsoleEventsFanOut.h"
#include "DesktopBell.h"
#include "MainWindow.h"
#include "NetworkService.h"
#include "QtBeeper.h"
#include "QtClock.h"
#include "QtConfirmation.h"
#include "QtErrorReport.h"
#include "QtSerialLink.h"
#include "SerialPort.h"
#include "WghtMain.h"

namespace ormik {

// The running program on a link given from outside: the window, the clock, the bell, the
// error box, the console and its 100 ms tick, and the alarm list the console feeds, whose
// acknowledged episode the bell no longer rings for. Needs a QApplication. Closing the window
// ends the program at once, a request outstanding or not.
class ConsoleProgram {
 public:
  // `port` must outlive the program.
  explicit ConsoleProgram(SerialPort& port);
  // The same on the Qt serial link: the status bar follows the link's state, and a switch
  // of the link to another device drops the wait for a reply from the old one.
  explicit ConsoleProgram(QtSerialLink& link);
  ~ConsoleProgram();
  ConsoleProgram(const ConsoleProgram&) = delete;
  ConsoleProgram& operator=(const ConsoleProgram&) = delete;

  // Shows the window maximised and starts polling.
  void Show();
  // The tick alone, for a window that is not shown (drawing it, tests).
  void StartPolling();
  void StopPolling();

  // Hands what the console reports to `observer` too (the journal, the network). The
  // console reports nothing while nobody observes it.
  void AddObserver(ConsoleEvents& observer);

  MainWindow& window() { return window_; }
  Console& console() { return console_; }
  // The tick; a slot connected to its timeout runs after the console's own.
  const QTimer& tick() const { return tick_; }
  AlarmBoard& alarms() { return alarms_; }

 private:
  MainWindow window_;
  QtClock clock_;
  AlarmBoard alarms_;
  DesktopBell speaker_;
  AlarmBeepGate gate_{speaker_, alarms_};
  // The gate stands after the bell's queue: an acknowledgement silences the bells of a
  // burst still ringing too.
  QtBeeper beeper_;
  QtErrorReport errorReport_;
  // Asked before the sum or the total is zeroed.
  QtConfirmation confirmation_;
  ConsoleEventsFanOut observers_;
  Console console_;
  QTimer tick_;
  QMetaObject::Connection lastWindowClosed_;
};

}  // namespace ormik

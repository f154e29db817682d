/*
 * Wires the console to its window, port, clock, bell and alarm list, and drives it from a
 * repeating timer. Each tick calls the console, which reports through the observer list. Closing
 * the last window or destroying the program stops the ticks before anything else is wound up.
 */
#include "ConsoleProgram.h"

#include <QGuiApplication>

namespace ormik {

ConsoleProgram::ConsoleProgram(SerialPort& port)
    : beeper_(clock_, [this] { gate_.Beep(); }),
      errorReport_(&window_),
      confirmation_(&window_),
      console_(window_.elements(), port, clock_, beeper_, errorReport_) {
  window_.bindConsole(console_);
  console_.SetConfirmation(&confirmation_);
  AddObserver(alarms_);
  alarms_.SetNoticeBell(&speaker_);

  tick_.setTimerType(Qt::PreciseTimer);
  tick_.setInterval(kTickIntervalMs);
  QObject::connect(&tick_, &QTimer::timeout, &window_, [this] { console_.TimerTimer(); });

  // The last window closing quits the event loop; nothing waits for an outstanding reply.
  lastWindowClosed_ = QObject::connect(qApp, &QGuiApplication::lastWindowClosed, &window_, [this] {
    tick_.stop();
    console_.FormClose();
  });
}

// The cast selects the SerialPort constructor; without it this one would delegate to itself.
ConsoleProgram::ConsoleProgram(QtSerialLink& link)
    : ConsoleProgram(static_cast<SerialPort&>(link)) {
  // The signal tells only later changes, so the present text is set once by hand.
  window_.setLinkStatus(link.StatusText());
  QObject::connect(&link, &QtSerialLink::statusChanged, &window_,
                   [this](const QString& text) { window_.setLinkStatus(text); });
  QObject::connect(&link, &QtSerialLink::portNameChanged, &window_,
                   [this] { console_.LineReplaced(); });
  QObject::connect(&link, &QtSerialLink::lineLost, &window_, [this] { console_.LineLost(); });
}

ConsoleProgram::~ConsoleProgram() {
  // The handler's context, window_, is destroyed after tick_ and console_, so a connection left
  // standing could still reach them once they are gone.
  QObject::disconnect(lastWindowClosed_);
  tick_.stop();
  console_.SetEvents(nullptr);
}

void ConsoleProgram::Show() {
  window_.showMaximized();
  StartPolling();
}

void ConsoleProgram::StartPolling() {
  tick_.start();
}

void ConsoleProgram::StopPolling() {
  tick_.stop();
}

void ConsoleProgram::AddObserver(ConsoleEvents& observer) {
  observers_.Add(observer);
  console_.SetEvents(&observers_);
}

}  // namespace ormik

#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "FakePlatform.h"
#include "QtClock.h"
#include "QtSerialLink.h"

namespace ormik::e2e {

// The console as the program runs it: the real serial link, the local clock and the
// 100 ms precise tick; the window's elements, the bell and the error box are fakes that
// remember what the console showed.
struct LiveConsole : fakes::FakeWindow {
  fakes::FakeBeeper beeper;
  fakes::FakeErrorReport errors;
  QtSerialLink link;
  QtClock clock;
  QStringList linkStatus;  // panel 0, every text it was given
  std::unique_ptr<TFrmMainWght> console;
  QTimer tick;

  explicit LiveConsole(const QString& port) : link(port) {
    linkStatus << link.StatusText();
    QObject::connect(&link, &QtSerialLink::statusChanged,
                     [this](const QString& text) { linkStatus << text; });
    console = std::make_unique<TFrmMainWght>(elements, link, clock, beeper, errors);
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(kTickIntervalMs);
    QObject::connect(&tick, &QTimer::timeout, [this] { console->TimerTimer(); });
  }
  ~LiveConsole() {
    tick.stop();
    console.reset();
  }
  void Start() { tick.start(); }
};

}  // namespace ormik::e2e

#pragma once

#include <QApplication>
#include <QtTest>

#include "BevelPanel.h"
#include "FakePlatform.h"
#include "MainWindow.h"
#include "WghtMain.h"

namespace ormik::testkit {

// The console on the real window, with fakes for the port, the clock and the bells.
struct WindowRig {
  MainWindow window;
  fakes::FakePort port;
  fakes::FakeClock clock;
  fakes::FakeBeeper beeper;
  fakes::FakeErrorReport errors;
  TFrmMainWght console{window.elements(), port, clock, beeper, errors};

  WindowRig() { window.bindConsole(console); }

  template <typename T = QWidget>
  T* widget(const QString& name) {
    T* w = window.findChild<T*>(name);
    if (!w) qFatal("no widget named %s", qPrintable(name));
    return w;
  }
  BevelPanel* panel(const QString& name) { return widget<BevelPanel>(name); }
  bool showAndActivate() {
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
  }
};

}  // namespace ormik::testkit

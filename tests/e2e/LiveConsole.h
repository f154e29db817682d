#pragma once

#include <QLabel>
#include <QStringList>
#include <algorithm>
#include <string>

#include "BevelPanel.h"
#include "ConsoleProgram.h"
#include "ConsoleTicks.h"
#include "FakePlatform.h"
#include "QtSerialLink.h"

namespace ormik::e2e {

// The console as the program runs it, window and all (offscreen, not shown), on the real
// serial link. What it shows is read off the window's widgets; the alarms it raises are
// counted through its observer interface.
struct LiveConsole {
  QtSerialLink link;
  QStringList linkStatus;  // panel 0, every text it was given
  fakes::FakeConsoleEvents events;
  ConsoleProgram program;

  explicit LiveConsole(const QString& port) : link(port), program(link) {
    linkStatus << link.StatusText();
    QObject::connect(&link, &QtSerialLink::statusChanged,
                     [this](const QString& text) { linkStatus << text; });
    program.console().SetEvents(&events);
  }
  void Start() { program.StartPolling(); }
  // Until the console has ticked `ticks` more times (ConsoleTicks.h).
  bool WaitTicks(int ticks, int timeoutMs = 10000) {
    return test::WaitTicks(console(), ticks, timeoutMs);
  }

  TFrmMainWght& console() { return program.console(); }
  // The caption of the panel with that layout name, as UTF-8.
  std::string Caption(const char* panel) { return Panel(panel)->caption().toStdString(); }
  Colour PanelColour(const char* panel) {
    const QColor c = Panel(panel)->background();
    return Colour(c.red()) | Colour(c.green()) << 8 | Colour(c.blue()) << 16;
  }
  bool BannerShown() { return !Banner()->isHidden(); }
  std::string BannerText() { return Banner()->text().toStdString(); }
  int Alarms() const {
    return int(std::count_if(events.events.begin(), events.events.end(), [](const auto& e) {
      return e.kind == ConsoleEventKind::AlarmRaised;
    }));
  }

 private:
  BevelPanel* Panel(const char* name) {
    auto* panel = program.window().findChild<BevelPanel*>(QLatin1String(name));
    if (!panel) qFatal("no panel named %s", name);
    return panel;
  }
  QLabel* Banner() { return program.window().findChild<QLabel*>(QStringLiteral("AvarTrmnlLabel")); }
};

}  // namespace ormik::e2e

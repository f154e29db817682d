// ormik-console: the operator console of the weighing and dosing controller.
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "CommandLine.h"
#include "MainWindow.h"
#include "QtBeeper.h"
#include "QtClock.h"
#include "QtErrorReport.h"
#include "QtSerialLink.h"
#include "WghtMain.h"

int main(int argc, char* argv[]) {
  // Parsed before Qt starts, so that --help and usage errors need no display.
  const auto parsed = ormik::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.outcome == ormik::CommandLineResult::Outcome::Help) {
    std::fputs(ormik::ConsoleUsage().c_str(), stdout);
    return 0;
  }
  if (parsed.outcome == ormik::CommandLineResult::Outcome::Error) {
    std::fprintf(stderr, "ormik-console: %s\n\n%s", parsed.message.c_str(),
                 ormik::ConsoleUsage().c_str());
    return 2;
  }

  QApplication app(argc, argv);
  ormik::MainWindow window;
  ormik::QtSerialLink portDriver(QString::fromStdString(parsed.options.port),
                                 parsed.options.frameGapMs);
  ormik::QtClock clock;
  ormik::QtBeeper beeper;
  ormik::QtErrorReport errorReport(&window);
  ormik::TFrmMainWght console(window.elements(), portDriver, clock, beeper, errorReport);
  window.bindConsole(console);

  window.setLinkStatus(portDriver.StatusText());
  QObject::connect(&portDriver, &ormik::QtSerialLink::statusChanged, &window,
                   [&window](const QString& text) { window.setLinkStatus(text); });

  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setInterval(ormik::kTickIntervalMs);
  QObject::connect(&timer, &QTimer::timeout, &window, [&console] { console.TimerTimer(); });
  timer.start();

  // Closing the window ends the program at once; an outstanding request is abandoned.
  QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, [&console, &timer] {
    timer.stop();
    console.FormClose();
  });

  window.showMaximized();
  return app.exec();
}

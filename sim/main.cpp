// ormik-sim: the weighing and dosing controller on a pseudo-terminal or a serial port.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>

#include "SimApp.h"
#include "SimOptions.h"

namespace {

// Parses the arguments, then runs the simulated controller in Qt's event loop until a signal ends
// it. The handler writes a byte to quitPipe[1], the notifier on quitPipe[0] wakes the loop and
// quits it, and main returns normally, so sim is destroyed. The pair must be connected before the
// handlers are installed.
int quitPipe[2] = {-1, -1};

// Leaves through the event loop, so that the symlink is removed on the way out.
void OnQuitSignal(int) {
  const char byte = 1;
  // write() may be called from a signal handler, Qt's own functions may not.
  [[maybe_unused]] const auto n = ::write(quitPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto parsed = ormik::sim::ParseSimOptions(args);
  if (parsed.outcome == ormik::sim::SimOptionsResult::Outcome::Help) {
    std::fputs(ormik::sim::SimUsage().c_str(), stdout);
    return 0;
  }
  if (parsed.outcome == ormik::sim::SimOptionsResult::Outcome::Error) {
    std::fprintf(stderr, "ormik-sim: %s\nПодробнее: ormik-sim --help\n", parsed.message.c_str());
    return 2;
  }

  QCoreApplication app(argc, argv);
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, quitPipe) != 0) return 1;
  QSocketNotifier quitNotifier(quitPipe[0], QSocketNotifier::Read);
  QObject::connect(&quitNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
  ::signal(SIGINT, OnQuitSignal);
  ::signal(SIGTERM, OnQuitSignal);
  ::signal(SIGHUP, OnQuitSignal);

  ormik::sim::SimApp sim(parsed.options);
  QString error;
  if (!sim.Start(&error)) {
    std::fprintf(stderr, "ormik-sim: %s\n", qPrintable(error));
    return 1;
  }
  std::printf("ormik-sim: controller on %s\n", qPrintable(sim.DeviceName()));
  // Stdout into a pipe is block-buffered: unflushed, the device name could stay unseen while the
  // loop runs.
  std::fflush(stdout);
  return app.exec();
}

/*
 * Turns a termination signal into a normal quit of the event loop by way of a socket pair. The
 * handler writes one byte to end 0, the notifier wakes on end 1, and its slot calls quit() outside
 * the handler, where Qt may be used. The pair is a global because a handler gets no context, so
 * only one object at a time can use it.
 */
#include "QuitOnTerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace ormik {

#ifdef Q_OS_UNIX
namespace {

int signalPipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnSignal(int number) {
  const char byte = static_cast<char>(number);
  [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}

}  // namespace

QuitOnTerminationSignals::QuitOnTerminationSignals(QObject* parent) : QObject(parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  // Programs started by exec do not inherit the pair, and the non-blocking write end keeps the
  // handler from hanging on a full buffer.
  for (const int fd : signalPipe) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  ::fcntl(signalPipe[0], F_SETFL, O_NONBLOCK);
  notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [] {
    char byte = 0;
    [[maybe_unused]] const auto read = ::read(signalPipe[1], &byte, 1);
    QCoreApplication::quit();
  });
  // Handlers go in last, once the pair and its reader are ready.
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int number : kSignals) ::sigaction(number, &action, nullptr);
}

QuitOnTerminationSignals::~QuitOnTerminationSignals() {
  if (notifier_ == nullptr) return;
  // Default handling returns before the ends close, so the handler cannot write to a closed
  // descriptor.
  for (const int number : kSignals) ::signal(number, SIG_DFL);
  delete notifier_;
  ::close(signalPipe[0]);
  ::close(signalPipe[1]);
  signalPipe[0] = signalPipe[1] = -1;
}
#else
QuitOnTerminationSignals::QuitOnTerminationSignals(QObject* parent) : QObject(parent) {}
QuitOnTerminationSignals::~QuitOnTerminationSignals() = default;
#endif

}  // namespace ormik

/*
 * Runs the simulator on the Qt event loop. Start() opens a serial port or a pseudo-terminal,
 * starts the process timer, runs the start-up commands and then watches standard input. Received
 * bytes pass through the controller model, ShapeReply() and the sender. Commands change the same
 * controller and fault settings, so line faults set by a command shape the replies that follow,
 * not bursts already queued.
 */
#include "SimApp.h"

#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>

#include "DeviceLine.h"
#include "PtyLine.h"
#include "SimCommand.h"

namespace ormik::sim {

namespace {

constexpr int kProcessStepMs = 20;

std::string Printable(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    // Without the cast a byte from 0x80 up could be negative and print as \xFFFFFF80 instead of
    // \x80.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) {
      text += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      text += hex;
    }
  }
  return text;
}

}  // namespace

SimApp::SimApp(const SimOptions& options, QObject* parent)
    : QObject(parent), options_(options), controller_(options.settings, options.params) {}

SimApp::~SimApp() = default;

bool SimApp::Start(QString* error) {
  if (!options_.device.empty()) {
    auto device = std::make_unique<DeviceLine>(QString::fromStdString(options_.device));
    if (!device->Open(error)) return false;
    line_ = std::move(device);
  } else {
    auto pty = std::make_unique<PtyLine>(QString::fromStdString(options_.linkPath));
    if (!pty->Plug(error)) return false;
    // A plain pointer for plugging and unplugging; line_ owns the object. It stays null on a real
    // port, which is how runCommand() tells the two apart.
    pty_ = pty.get();
    line_ = std::move(pty);
  }
  // The sender keeps a bare pointer to the line. As a member declared after line_, it is destroyed
  // first.
  sender_ = std::make_unique<ReplySender>(line_.get());
  connect(line_.get(), &SimLine::received, this, &SimApp::onReceived);

  processClock_.start();
  processTimer_.setTimerType(Qt::PreciseTimer);
  connect(&processTimer_, &QTimer::timeout, this, &SimApp::onTick);
  processTimer_.start(kProcessStepMs);

  // Runs only now, so that an unplug command given at start-up has a terminal to act on.
  for (const std::string& command : options_.commands) runCommand(command);

  stdin_ = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
  connect(stdin_.get(), &QSocketNotifier::activated, this, &SimApp::onStdin);
  return true;
}

QString SimApp::DeviceName() const {
  return line_ ? line_->DeviceName() : QString();
}

void SimApp::onTick() {
  const std::int64_t now = processClock_.elapsed();
  // Advances by the time really elapsed, not by kProcessStepMs, so late ticks and the extra calls
  // from onReceived() neither lose nor double any time.
  controller_.Advance(static_cast<int>(now - processMs_));
  processMs_ = now;
}

void SimApp::onReceived(const std::string& bytes) {
  onTick();  // the reply tells the state of this moment
  for (const std::string& reply : controller_.Receive(bytes)) {
    const std::vector<Burst> bursts = ShapeReply(reply, faults_, random_);
    if (options_.verbose) {
      std::fprintf(stderr, "ormik-sim: %s -> %s%s\n", Printable(bytes).c_str(),
                   bursts.empty() ? "(silent)" : Printable(reply).c_str(),
                   bursts.size() > 1 ? " (in bursts)" : "");
    }
    sender_->Send(bursts);
  }
}

void SimApp::onStdin() {
  char buffer[256];
  const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
  // At end of input the descriptor stays readable, so a notifier left enabled would fire without
  // end.
  if (n <= 0) {
    stdin_->setEnabled(false);  // no more commands; the simulator carries on
    return;
  }
  // A read may end in mid-line: "sta" waits in the buffer until "tus" and a newline complete it.
  // One read may also bring several commands, which run in order.
  stdinBuffer_.append(buffer, static_cast<std::size_t>(n));
  for (auto end = stdinBuffer_.find('\n'); end != std::string::npos;
       end = stdinBuffer_.find('\n')) {
    const std::string line = stdinBuffer_.substr(0, end);
    stdinBuffer_.erase(0, end + 1);
    runCommand(line);
  }
}

void SimApp::runCommand(const std::string& line) {
  const CommandResult result = RunCommand(line, controller_, faults_);
  if (!result.reply.empty()) std::printf("%s\n", result.reply.c_str());
  switch (result.action) {
    case SimAction::Unplug:
      if (pty_)
        pty_->Unplug();
      else
        std::printf("unplug works on a pseudo-terminal only\n");
      break;
    case SimAction::Plug:
      if (pty_) {
        QString error;
        if (pty_->Plug(&error))
          std::printf("line on %s\n", qPrintable(pty_->TerminalName()));
        else
          std::printf("%s\n", qPrintable(error));
      }
      break;
    case SimAction::Quit:
      QCoreApplication::quit();
      break;
    case SimAction::None:
      break;
  }
  // Output to a pipe is held back in a buffer, so a program driving the simulator would otherwise
  // wait for its answer.
  std::fflush(stdout);
}

}  // namespace ormik::sim

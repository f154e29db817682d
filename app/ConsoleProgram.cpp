#include "ConsoleProgram.h"

#include <QGuiApplication>

#include "PortChoice.h"

namespace ormik {

ConsoleProgram::ConsoleProgram(const ConsoleOptions& options)
    : link_(QString::fromStdString(options.port), options.frameGapMs),
      errorReport_(&window_),
      journal_(options),
      journalView_(journal_, window_),
      console_(window_.elements(), link_, clock_, beeper_, errorReport_) {
  QObject::connect(
      &link_, &QtSerialLink::faultChanged, &journal_,
      [this](LinkFault fault, const QString& text) { journal_.LinkChanged(fault, text); });
  journal_.Start();
  if (ConsoleEvents* journalEvents = journal_.events()) events_.Add(*journalEvents);
  if (!options.mqttUrl.empty()) {
    network_ = std::make_unique<NetworkService>(options, window_, link_, journal_);
    events_.Add(*network_->events());
  }
  console_.SetEvents(&events_);
  window_.bindConsole(console_);
  window_.setLinkStatus(link_.StatusText());
  QObject::connect(&link_, &QtSerialLink::statusChanged, &window_,
                   [this](const QString& text) { window_.setLinkStatus(text); });
  AttachPortChoice(window_, link_);
  QObject::connect(&link_, &QtSerialLink::portNameChanged, &window_,
                   [this] { console_.LineReplaced(); });

  tick_.setTimerType(Qt::PreciseTimer);
  tick_.setInterval(kTickIntervalMs);
  QObject::connect(&tick_, &QTimer::timeout, &window_, [this] { console_.TimerTimer(); });
  tick_.start();

  // The last window closing quits the event loop; nothing waits for an outstanding reply.
  lastWindowClosed_ = QObject::connect(qApp, &QGuiApplication::lastWindowClosed, &window_, [this] {
    tick_.stop();
    console_.FormClose();
    if (network_) network_->Stop();
  });
}

ConsoleProgram::~ConsoleProgram() {
  QObject::disconnect(lastWindowClosed_);
  tick_.stop();
}

void ConsoleProgram::Show() {
  window_.showMaximized();
}

}  // namespace ormik

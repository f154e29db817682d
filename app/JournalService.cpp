#include "JournalService.h"

#include <QDir>

#include "JournalPath.h"
#include "JournalStore.h"
#include "SystemOperatorIdentity.h"

namespace ormik {

namespace {

constexpr int kFirstOpenWaitMs = 10000;
constexpr int kDrainAtStopMs = 3000;

}  // namespace

const char* JournalService::LinkStateName(LinkFault fault) {
  switch (fault) {
    case LinkFault::None:
      return "open";
    case LinkFault::NoDevice:
      return "no_device";
    case LinkFault::Busy:
      return "busy";
    case LinkFault::NoPermission:
      return "no_permission";
    case LinkFault::Vanished:
      return "vanished";
    case LinkFault::WriteStuck:
      return "stuck";
    case LinkFault::Other:
      break;
  }
  return "error";
}

JournalService::JournalService(const ConsoleOptions& options, QObject* parent) : QObject(parent) {
  if (!options.keepJournal) return;
  port_ = QString::fromStdString(options.port);
  explicitPath_ = !options.journalPath.empty();
  path_ = explicitPath_ ? QString::fromStdString(options.journalPath) : DefaultJournalPath(port_);
  writer_ = std::make_unique<JournalWriter>(
      std::make_unique<JournalStore>(path_, QStringLiteral("ormik-journal"), port_), path_, clock_);
  rules_ = std::make_unique<JournalRules>(*writer_, clock_);
}

ConsoleEvents* JournalService::events() {
  return rules_.get();
}

void JournalService::Start() {
  if (!writer_ || started_) return;
  started_ = true;
  // The first open is waited for, before the first tick: it tells whether the last run
  // ended cleanly. Later opens (after a fault) happen on the writer's thread alone.
  const JournalOpened opened = writer_->Start(kFirstOpenWaitMs);
  rules_->ProgramStarted(Info(), opened.resume());
}

JournalRules::ProgramInfo JournalService::Info() const {
  JournalRules::ProgramInfo info;
  info.version = ORMIK_VERSION;
  info.port = port_.toStdString();
  info.journal = QDir::toNativeSeparators(path_).toStdString();
  info.user = SystemOperatorIdentity().Current().login;
  return info;
}

void JournalService::SwitchPort(const QString& port) {
  if (!writer_ || !started_ || port == port_) return;
  const OperatorIdentity who = SystemOperatorIdentity().Current();
  const JournalRules::PortSwitch change{port_.toStdString(), port.toStdString(), who.login,
                                        who.fullName, who.host};
  rules_->PortSwitchedAway(change);
  // The new port's own file, or the one file named on the command line.
  const QString oldPath = path_;
  port_ = port;
  if (!explicitPath_) path_ = DefaultJournalPath(port_);
  const JournalOpened opened = writer_->SwitchStorage(
      std::make_unique<JournalStore>(path_, QStringLiteral("ormik-journal"), port_), path_,
      kFirstOpenWaitMs);
  // One file for both ports holds the switch once, before the old port's stop.
  rules_->ProgramStarted(Info(), opened.resume(), path_ == oldPath ? nullptr : &change);
  if (path_ != oldPath) emit pathChanged(path_);
}

void JournalService::LinkChanged(LinkFault fault, const QString& text) {
  if (rules_) rules_->LinkChanged(LinkStateName(fault), text.toStdString());
}

JournalService::~JournalService() {
  if (!writer_) return;
  if (started_) rules_->ProgramStopped();
  writer_->Stop(kDrainAtStopMs);
}

}  // namespace ormik

#include "JournalService.h"

#include <QDir>

#include "JournalPath.h"
#include "JournalStore.h"
#include "ShiftReportSource.h"
#include "SystemOperatorIdentity.h"

namespace ormik {

namespace {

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
  path_ = options.journalPath.empty() ? DefaultJournalPath(port_)
                                      : QString::fromStdString(options.journalPath);
  scaleName_ = ScaleName(QString::fromStdString(options.scaleName), port_, path_);
  writer_ = std::make_unique<JournalWriter>(std::make_unique<JournalStore>(path_), path_, clock_);
  rules_ = std::make_unique<JournalRules>(*writer_, clock_);
}

ConsoleEvents* JournalService::events() {
  return rules_.get();
}

void JournalService::Start() {
  if (!writer_ || started_) return;
  started_ = true;
  // The journal is opened and checked on the writer's thread while the console starts
  // polling; records made meanwhile wait in its queue. Whether the last run ended
  // uncleanly is known only then: that note goes first, stamped with this start's time.
  const WallTime startedAt = clock_.Now();
  writer_->StartInBackground([startedAt](const JournalOpened& opened) {
    std::vector<JournalRecord> first;
    if (opened.uncleanEnd) {
      first.push_back(JournalRules::UncleanStopRecord(*opened.uncleanEnd, startedAt));
    }
    return first;
  });
  JournalRules::ProgramInfo info;
  info.version = ORMIK_VERSION;
  info.port = port_.toStdString();
  info.journal = QDir::toNativeSeparators(path_).toStdString();
  info.user = SystemOperatorIdentity().Current().login;
  rules_->ProgramStarted(info, std::nullopt);
}

void JournalService::LinkChanged(LinkFault fault, const QString& text) {
  if (rules_) rules_->LinkChanged(LinkStateName(fault), text.toStdString());
}

void JournalService::PortSwitched(const QString& from, const QString& to, const std::string& user) {
  if (rules_) rules_->PortSwitched(from.toStdString(), to.toStdString(), user);
}

void JournalService::AlarmAcknowledged(int code, const std::string& text, bool standing,
                                       const std::string& user) {
  if (rules_) rules_->AlarmAcknowledged(static_cast<std::uint8_t>(code), text, standing, user);
}

JournalService::~JournalService() {
  if (!writer_) return;
  if (started_) rules_->ProgramStopped();
  writer_->Stop(kDrainAtStopMs);
}

}  // namespace ormik

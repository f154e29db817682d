#include "JournalService.h"

#include <QCoreApplication>
#include <QDir>

#include "JournalFormat.h"
#include "JournalKinds.h"
#include "JournalPath.h"
#include "JournalStore.h"
#include "OrderRecords.h"
#include "ShiftReportSource.h"
#include "SoftwareRecords.h"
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
    case LinkFault::NoDescriptors:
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
  scaleSetting_ = QString::fromStdString(options.scaleName);
  scaleName_ = ScaleName(scaleSetting_, port_, path_);
  writer_ = std::make_unique<JournalWriter>(
      std::make_unique<JournalStore>(path_, QStringLiteral("ormik-journal"), port_), path_, clock_);
  software_ = std::make_unique<SoftwareStamp>(*writer_);
  stamp_ = std::make_unique<OrderStamp>(*software_, orderObserver_, identity_);
  rules_ = std::make_unique<JournalRules>(*stamp_, clock_, identity_);
  if (!options.sealerPath.empty()) StartSealing(options.sealerPath);
}

void JournalService::StartSealing(const std::string& socketPath) {
  JournalSealer::Settings settings;
  settings.socketPath = socketPath;
  sealer_ = std::make_unique<JournalSealer>(
      *writer_, sealClock_, clock_, settings,
      [this](const SealStatus& status) { PostSealStatus(SealStatusText(status)); });
  JournalSealer* sealer = sealer_.get();
  writer_->SetCommitObserver(
      [sealer](const std::string& stream, const std::vector<JournalRecord>& batch) {
        sealer->Committed(stream, batch);
      });
}

void JournalService::PostSealStatus(const QString& text) {
  // Told on the sealer's thread: the text is kept and told on the GUI thread.
  QMetaObject::invokeMethod(
      this,
      [this, text] {
        sealStatusText_ = text;
        emit sealStatusChanged(text);
      },
      Qt::QueuedConnection);
}

QString JournalService::SealStatusText(const SealStatus& status) {
  if (!status.unsealedSince) return {};
  return QStringLiteral("записи не опечатаны с %1: %2")
      .arg(QString::fromStdString(DateTimeText(*status.unsealedSince)),
           QString::fromStdString(status.problem));
}

void JournalService::OrderStarted(const ProductionOrder& order, const std::string& file) {
  if (rules_) rules_->OperatorAction(kind::kOrderStart, OrderStartFields(order, file));
}

void JournalService::OrderEnded(OrderEnd status) {
  if (!rules_ || !stamp_->running()) return;
  rules_->OperatorAction(kind::kOrderEnd, OrderEndFields(*stamp_->running(), status));
}

ConsoleEvents* JournalService::events() {
  return rules_.get();
}

void JournalService::Start() {
  if (!writer_ || started_) return;
  started_ = true;
  // The journal is opened and checked on the writer's thread while the console starts
  // polling; records made meanwhile wait in its queue, events in the rules until the last
  // sum is known. What closes the last run goes first, stamped with this start's time.
  rules_->ProgramStarting(Info());
  if (sealer_) sealer_->Start();
  writer_->StartInBackground(ClosingRecords(), BaselineArrival());
}

JournalWriter::FirstOpenRecords JournalService::ClosingRecords() {
  const WallTime at = clock_.Now();
  const quint64 run = ++startRun_;
  lastStartRead_ = false;
  changeTold_ = false;
  return [this, at, run](const JournalOpened& opened) {
    // The software of the file's last start, to the GUI thread; dropped for a file left.
    auto lastStart = std::make_shared<std::optional<JournalRecord>>(opened.lastStart);
    QMetaObject::invokeMethod(
        this,
        [this, run, lastStart] {
          if (run != startRun_) return;
          lastStart_ = *lastStart;
          lastStartRead_ = true;
          TellSoftwareChange();
        },
        Qt::QueuedConnection);
    return JournalRules::ResumeRecords(opened.resume(), at);
  };
}

void JournalService::AwaitSoftware() {
  if (software_) software_->Hold();
}

void JournalService::SoftwareKnown(const SoftwareIdentity& software) {
  if (!software_) return;
  software_->Known(software);
  TellSoftwareChange();
}

void JournalService::TellSoftwareChange() {
  const std::optional<SoftwareIdentity>& now = software_->identity();
  if (!lastStartRead_ || changeTold_ || !now) return;
  changeTold_ = true;
  if (!lastStart_) return;  // a new journal: nothing ran before
  if (auto fields = SoftwareChangeFields(*lastStart_, now->version, now->Fields())) {
    rules_->OperatorAction(kind::kSoftwareChanged, std::move(*fields));
  }
}

JournalWriter::OpenAttempted JournalService::BaselineArrival() {
  const quint64 run = ++run_;
  return [this, run](const JournalOpened& opened) {
    const bool known = opened.ok;
    const std::optional<double> lastSum = opened.lastSum;
    auto orderRecords = std::make_shared<std::vector<JournalRecord>>(opened.orderRecords);
    // Posted to the GUI thread, where the rules live; a run ended meanwhile ignores it. A
    // file that could not be opened tells its last sum later, to the writer, which measures
    // the run's first reading from it as it stores it.
    QMetaObject::invokeMethod(
        this,
        [this, run, known, lastSum, orderRecords] {
          if (run != run_) return;
          // The running order first: the readings the rules held make batches of it.
          stamp_->Resume(*orderRecords);
          ordersReady_ = known;
          if (known) {
            rules_->Resumed(lastSum);
          } else {
            rules_->ResumedWithoutLastSum();
          }
        },
        Qt::QueuedConnection);
  };
}

JournalRules::ProgramInfo JournalService::Info() const {
  JournalRules::ProgramInfo info;
  info.version = ORMIK_VERSION;
  info.port = port_.toStdString();
  info.journal = QDir::toNativeSeparators(path_).toStdString();
  return info;
}

void JournalService::TakeLateBaseline() {
  // A stop or switch right after a start: the readings held must still be measured from
  // the file's last sum, or what was dosed meanwhile would be in no batch.
  if (writer_->WaitAttempted(kDrainAtStopMs)) {
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
  }
}

void JournalService::TakeToldBaseline() {
  // Told already but still in this thread's queue: the rules take it now. One still on its
  // way is left to the writer, which measures the run's first reading from it as it stores
  // it; a port switch does not wait for a slow file on the GUI thread.
  if (writer_->WaitAttempted(0)) QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void JournalService::SwitchPort(const QString& port) {
  if (!writer_ || !started_ || port == port_) return;
  const JournalRules::PortSwitch change{port_.toStdString(), port.toStdString()};
  TakeToldBaseline();
  rules_->PortSwitchedAway(change);
  // The new port's own file, or the one file named on the command line.
  const QString oldPath = path_;
  port_ = port;
  if (!explicitPath_) path_ = DefaultJournalPath(port_);
  scaleName_ = ScaleName(scaleSetting_, port_, path_);
  writer_->SwitchStorage(
      std::make_unique<JournalStore>(path_, QStringLiteral("ormik-journal"), port_), path_, 0,
      ClosingRecords(), BaselineArrival());
  // One file for both ports holds the switch once, before the old port's stop.
  rules_->ProgramStarting(Info(), path_ == oldPath ? nullptr : &change);
  if (path_ != oldPath) emit pathChanged(path_);
}

void JournalService::LinkChanged(LinkFault fault, const QString& text) {
  if (rules_) rules_->LinkChanged(LinkStateName(fault), text.toStdString());
}

void JournalService::AlarmAcknowledged(int code, const std::string& text, bool standing) {
  if (rules_) rules_->AlarmAcknowledged(code, text, standing);
}

void JournalService::ActionRefused(Action action, Role needed) {
  if (rules_) rules_->ActionRefused(MeaningOf(action).id, MeaningOf(action).name, needed);
}

JournalService::~JournalService() {
  if (!writer_) return;
  // What the stop writes is sealed by the next run's first seal.
  if (sealer_) sealer_->Stop();
  if (started_) {
    TakeLateBaseline();
    rules_->ProgramStopped();
  }
  software_->Release();  // sums that never came: what waited is written without them
  writer_->Stop(kDrainAtStopMs);
}

}  // namespace ormik

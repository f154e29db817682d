#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "CommandLine.h"
#include "JournalRules.h"
#include "JournalSealer.h"
#include "JournalWriter.h"
#include "LinkStatus.h"
#include "OrderStamp.h"
#include "QtClock.h"
#include "QtWallClock.h"
#include "RoleActions.h"
#include "SoftwareStamp.h"
#include "SystemOperatorIdentity.h"

namespace ormik {

// The program's journal: its file (from the options: the port's default file, --journal,
// none with --no-journal), the writer, and the rules that turn the console's events, the
// link's changes and the program's start and stop into records. The program hands
// events() to the console and link changes to LinkChanged; the journal never changes what
// the console sends or shows.
class JournalService : public QObject {
  Q_OBJECT

 public:
  explicit JournalService(const ConsoleOptions& options, QObject* parent = nullptr);
  // Records the clean stop and writes what is queued (bounded wait).
  ~JournalService() override;
  JournalService(const JournalService&) = delete;
  JournalService& operator=(const JournalService&) = delete;

  // The program's software is being hashed: records wait (in memory, in order) for its
  // sums, which every program_start carries, until SoftwareKnown(). Before Start.
  void AwaitSoftware();
  // The sums are known: the records that waited go on, and when the journal's last start
  // names other software, a software_changed record follows this start.
  void SoftwareKnown(const SoftwareIdentity& software);
  // Starts the writer, which opens the journal on its own thread, and records the
  // program's start without waiting for it. Connect to writer()'s signals before, to hear
  // the first state.
  void Start();
  // What the console reports to; null when no journal is kept.
  ConsoleEvents* events();
  void LinkChanged(LinkFault fault, const QString& text);
  // The link moved to `port`: the old port's run ends in its file (as a clean stop ends
  // it), the new one's begins in the new port's file (or the same file given with
  // --journal) with the rules' baselines read afresh; the switch and who made it are
  // recorded. Returns at once, as Start does.
  void SwitchPort(const QString& port);
  // The operator acknowledged an alarm (`standing`: its fault still stood): recorded with
  // who did it; nothing when no journal is kept.
  void AlarmAcknowledged(int code, const std::string& text, bool standing);
  // An action outside the console's panels refused for want of `needed` (RoleGuard):
  // recorded with who tried it; nothing when no journal is kept.
  void ActionRefused(Action action, Role needed);

  // Who hears what the running production order came to; none by default.
  void SetOrderObserver(OrderObserver* observer) { orderObserver_.to = observer; }
  // The production order running on this scale, as the journal's records have it; none
  // until the journal has been read back at the start (ordersReady()).
  const std::optional<OrderProgress>& runningOrder() const { return stamp_->running(); }
  bool ordersReady() const { return ordersReady_; }
  // An order's start or end by the operator, recorded with who did it. The order runs from
  // its record on: batches before it are not its own.
  void OrderStarted(const ProductionOrder& order, const std::string& file);
  void OrderEnded(OrderEnd status);

  bool enabled() const { return writer_ != nullptr; }
  QString path() const { return path_; }
  // The scale's name in the shift report (the scale-name setting, or from the port).
  QString scaleName() const { return scaleName_; }
  // The writer (state, signals); null when no journal is kept.
  JournalWriter* writer() { return writer_.get(); }
  // What the journal's status adds of sealing: since when records wait unsealed and why
  // ("записи не опечатаны с …"); empty while seals come or when none are asked for.
  QString sealStatusText() const { return sealStatusText_; }
  // The sealer's side, null when the journal is not sealed (no journal, no --sealer).
  JournalSealer* sealer() { return sealer_.get(); }

  // The link state's name in the records (see JournalRecord.h).
  static const char* LinkStateName(LinkFault fault);

 signals:
  // The journal moved to another file (a port switch).
  void pathChanged(const QString& path);
  // sealStatusText() changed.
  void sealStatusChanged(const QString& text);

 private:
  JournalRules::ProgramInfo Info() const;
  // Seals the journal's head through the sealer at `socketPath` (JournalSealer).
  void StartSealing(const std::string& socketPath);
  static QString SealStatusText(const SealStatus& status);
  void PostSealStatus(const QString& text);
  // For the writer's first open of a file: what closes the last run, and the last sum
  // handed to the rules on this thread.
  JournalWriter::FirstOpenRecords ClosingRecords();
  JournalWriter::OpenAttempted BaselineArrival();
  // Hands the rules a last sum still on its way (bounded wait; at the program's stop).
  void TakeLateBaseline();
  // Hands the rules a last sum the writer has told, without waiting for one not yet told.
  void TakeToldBaseline();
  // Records what software changed since the journal's last start, once both are known.
  void TellSoftwareChange();

  QString port_;
  QString path_;
  bool explicitPath_ = false;
  QString scaleSetting_;  // --scale-name, or empty
  QString scaleName_;
  bool started_ = false;
  quint64 run_ = 0;  // which run a late baseline belongs to
  QtWallClock clock_;
  SystemOperatorIdentity identity_;
  // Passes what the stamp tells on to whoever listens, or to nobody.
  struct OrderObserverSlot : OrderObserver {
    OrderObserver* to = nullptr;
    void OrderStarted(const OrderProgress& p) override {
      if (to) to->OrderStarted(p);
    }
    void OrderBatchCounted(const OrderProgress& p, const OrderBatchCount& c,
                           const JournalRecord& b) override {
      if (to) to->OrderBatchCounted(p, c, b);
    }
    void OrderEnded(const OrderProgress& p, OrderEnd s) override {
      if (to) to->OrderEnded(p, s);
    }
    void OrderEndedBefore(const OrderProgress& p) override {
      if (to) to->OrderEndedBefore(p);
    }
  };

  OrderObserverSlot orderObserver_;
  bool ordersReady_ = false;
  std::unique_ptr<JournalWriter> writer_;
  // Before the writer: the software's sums on each program_start.
  std::unique_ptr<SoftwareStamp> software_;
  // The journal's last start before this run's, once the open has read it.
  quint64 startRun_ = 0;  // which open it belongs to
  bool lastStartRead_ = false;
  bool changeTold_ = false;
  std::optional<JournalRecord> lastStart_;
  QtClock sealClock_;
  QString sealStatusText_;
  // Told each commit by the writer; stopped before it.
  std::unique_ptr<JournalSealer> sealer_;
  // Between the rules and the writer: marks the batches of a running order.
  std::unique_ptr<OrderStamp> stamp_;
  std::unique_ptr<JournalRules> rules_;
};

}  // namespace ormik

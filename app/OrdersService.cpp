/*
 * Carries production orders from the inbox folder through the journal to a written result.
 * StartOrder checks a waiting order, has its dose written when the plan asks for it and records
 * the start. The journal reports starts, counted batches and ends through the observer methods,
 * which pass them on to the recipe runner and the dose check. An ended order waits in ended_ until
 * a worker has read its records back from disk and the folder takes the result.
 */
#include "OrdersService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include "ConsoleNow.h"
#include "DecimalText.h"
#include "JournalKinds.h"
#include "JournalReader.h"
#include "LongWorkPool.h"
#include "OrderRecords.h"
#include "OrderResultCsv.h"
#include "OrderTexts.h"
#include "ParamEntryText.h"
#include "RecipeComponents.h"

namespace ormik {

namespace {

constexpr int kResultRetryMs = 2000;
constexpr int kAutostartRetryMs = 2000;

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// The order's records from its start on, read back newest start first: its result, or
// nothing while its end is not on disk yet.
std::optional<OrderResult> ReadResult(const QString& path, const std::string& id) {
  // A journal that cannot be opened counts as a result not there yet, so the order stays in ended_
  // and is tried again.
  JournalReader reader(path, "orders");
  if (!reader.open()) return std::nullopt;
  const std::optional<std::string> stream = reader.streamId();
  // Pages back from the newest start, 64 at a time: with 100 starts and no match, the first page
  // holds 64, the next the remaining 36, and the empty third ends the search.
  std::int64_t before = INT64_MAX;
  for (;;) {
    const auto starts = reader.pageBefore({kind::kOrderStart}, before, 0, 64);
    if (!starts || starts->empty()) return std::nullopt;
    for (const JournalRecord& start : *starts) {
      if (start.Text("id") != id) continue;
      // Reading from one below the start's seq brings in the start record itself: for a start at
      // 500, the records after 499. Starts come newest first, so a repeated id gives its latest
      // run.
      const auto records = reader.after(OrderResultKinds(), start.seq - 1, int(kMaxOrderRecords));
      if (!records) return std::nullopt;
      return OrderResultFrom(*records, id, stream.value_or(std::string()));
    }
    before = starts->back().seq;
  }
}

}  // namespace

OrdersService::OrdersService(QString dir, JournalService& journal, Console& console,
                             WghtElements& form, AlarmBoard& alarms, QObject* parent)
    : QObject(parent),
      journal_(journal),
      console_(console),
      form_(form),
      alarms_(alarms),
      folder_(dir),
      recipes_(dir, journal),
      runner_(journal, console, form, alarms),
      doseCheck_(journal, console, form, alarms) {
  journal_.SetOrderObserver(this);
  connect(&runner_, &RecipeRunner::changed, this, &OrdersService::changed);
  connect(&folder_, &OrderFolder::waitingChanged, this, [this] {
    emit changed();
    TryAutostart();
  });
  connect(&folder_, &OrderFolder::problemChanged, this, &OrdersService::problemChanged);
  connect(&folder_, &OrderFolder::rejected, this, &OrdersService::Rejected);
  // Commits set off the writing of results, because records can be read back once they are on
  // disk. With `this` as context the slot runs on this object's thread, so ended_ needs no lock.
  if (JournalWriter* writer = journal_.writer()) {
    connect(writer, &JournalWriter::committed, this, [this] {
      if (!ended_.empty()) WriteResults();
    });
  }
}

void OrdersService::Rejected(const QString& file, const QString& reason) {
  // An order from the plant's system that never shows as waiting: the journal and the
  // dialog say why, so that nobody waits for it.
  journal_.ProgramRecord(kind::kOrderRejected,
                         {{"file", file.toStdString()}, {"reason", reason.toStdString()}});
  rejections_.push_back({file, reason});
  if (rejections_.size() > kRejectionsKept) rejections_.erase(rejections_.begin());
  emit changed();
}

OrdersService::~OrdersService() {
  // The journal was given a plain pointer to this object, so it is cleared before the object goes.
  journal_.SetOrderObserver(nullptr);
}

QString OrdersService::DefaultDir(const QString& journalPath) {
  const QFileInfo journal(journalPath);
  // completeBaseName drops just the last suffix: a journal a.b.db gives a.b-orders in the same
  // folder.
  return journal.dir().filePath(journal.completeBaseName() + QStringLiteral("-orders"));
}

void OrdersService::Start() {
  folder_.Start();
  recipes_.Start();
  // An autostart order refused for now (no answer yet, dosing) is tried again.
  autostart_.setInterval(kAutostartRetryMs);
  connect(&autostart_, &QTimer::timeout, this, &OrdersService::TryAutostart);
  autostart_.start();
}

void OrdersService::LinkChanged(bool up) {
  // Set first, because Conditions reads it when TryAutostart runs below.
  linkUp_ = up;
  runner_.LinkChanged(up);
  doseCheck_.LinkChanged(up);
  if (up) TryAutostart();
}

OrderStartConditions OrdersService::Conditions() const {
  OrderStartConditions now;
  if (const auto& running = journal_.runningOrder()) now.runningOrderId = running->order().id;
  const ConsoleNow console = ConsoleNowOf(console_, form_, linkUp_);
  now.linkUp = console.linkUp;
  now.dosing = console.dosing;
  now.doseDecimals = console.doseDecimals;
  now.doseRead = console.doseRead;
  return now;
}

QString OrdersService::StartOrder(const QString& file) {
  if (!journal_.enabled()) return QStringLiteral("Заказ не начат: журнал не ведётся");
  if (!journal_.ordersReady()) return QStringLiteral("Заказ не начат: журнал ещё не прочитан");
  const WaitingOrder* waiting = nullptr;
  for (const WaitingOrder& w : folder_.waiting()) {
    if (w.file == file) waiting = &w;
  }
  if (!waiting) return QStringLiteral("Заказ не начат: его файла нет во входящих");
  // A copy, so that the recipe and the written dose can be added without touching the folder's
  // list, into which `waiting` points.
  ProductionOrder order = waiting->order;
  if (order.IsRecipe()) {
    // Copied now: a later edit of the recipe never changes the running order.
    const OrderRecipe* recipe = recipes_.Find(order.recipeId);
    if (!recipe) {
      return QStringLiteral("Заказ не начат: рецепта «%1» нет в папке рецептов")
          .arg(Q(order.recipeId));
    }
    order.recipe = *recipe;
  }
  const OrderStartPlan plan = PlanOrderStart(order, Conditions());
  if (!plan.refusal.empty()) return Q(plan.refusal);
  // An empty doseField means there is nothing to write. Otherwise Taken alone lets the start go
  // on; the other answers return before the journal is told, so the order has not begun and can be
  // started again.
  if (!plan.doseField.empty()) {
    switch (console_.WriteDoseField(plan.doseField)) {
      case Console::DoseWrite::Taken:
        break;
      case Console::DoseWrite::Dosing:
        return QStringLiteral("Заказ не начат: идёт дозирование");
      case Console::DoseWrite::EntryOpen:
        return QStringLiteral("Заказ не начат: открыт ввод параметра");
      case Console::DoseWrite::Busy:
        return QStringLiteral("Заказ не начат: команда ещё не отправлена, повторите");
    }
  }
  if (!order.IsRecipe()) {
    // The journal keeps what was written, so that its answer is looked for after a restart.
    order.startDoseField = plan.doseField;
    doseCheck_.Written(order);
  }
  journal_.OrderStarted(order, file.toStdString());
  return QString();
}

QString OrdersService::EndOrder(OrderEnd status) {
  if (!journal_.runningOrder()) return QStringLiteral("Заказ не идёт");
  journal_.OrderEnded(status);
  return QString();
}

void OrdersService::TryAutostart() {
  if (!journal_.ordersReady() || journal_.runningOrder()) return;
  // Tries the first autostart order in the list and stops there, dropping the refusal text. With A
  // plain and B and C on autostart, B is tried, and C gets its turn once B no longer waits and no
  // order runs.
  for (const WaitingOrder& waiting : folder_.waiting()) {
    if (!waiting.order.autostart) continue;
    // Refused now (no link, dosing): tried again when the link or the list changes.
    StartOrder(waiting.file);
    return;
  }
}

void OrdersService::OrderStarted(const OrderProgress& progress) {
  lastBatch_.reset();
  folder_.Keep(progress.order().id, Q(progress.order().file));
  runner_.OrderChanged();
  doseCheck_.OrderStarted(progress);
  emit changed();
}

void OrdersService::OrderMoved(const OrderProgress&) {
  runner_.OrderChanged();
  emit changed();
}

void OrdersService::OrderBatchCounted(const OrderProgress& progress, const OrderBatchCount& counted,
                                      const JournalRecord& batch) {
  lastBatch_ = OrderBatchFrom(batch);
  runner_.OrderChanged();
  // No verdict, or one within tolerance, raises no alarm. Decimals missing from the record or the
  // parameter field fall back to 3 and 2 places.
  if (counted.verdict && *counted.verdict != BatchVerdict::In) {
    const int netPlaces = int(batch.Integer("decimals").value_or(3));
    const int dosePlaces = ParamFieldDecimals(console_.DecScale, false).value_or(2);
    // Judged against what the batch was dosed for: the order's dose, or its component's.
    alarms_.ConsoleNotice(
        counted.step
            ? ComponentToleranceAlarmText(ComponentStepText(progress.order(), *counted.step),
                                          counted.componentKg, netPlaces, progress.doseKg(),
                                          dosePlaces, progress.toleranceKg())
            : ToleranceAlarmText(counted.number, batch.Number("net_kg").value_or(0.0), netPlaces,
                                 progress.order().doseKg, dosePlaces, progress.toleranceKg()),
        console_.CurTime);
  }
  emit changed();
}

// The result is not written from here, since the end record may not be on disk yet; the next
// commit sees to it.
void OrdersService::OrderEnded(const OrderProgress& progress, OrderEnd) {
  // Its file stays kept by the folder until the result is written.
  ended_[progress.order().id] = Q(progress.order().file);
  runner_.OrderChanged();
  doseCheck_.OrderEnded(progress.order().id);
  emit changed();
  TryAutostart();
}

void OrdersService::OrderEndedBefore(const OrderProgress& progress) {
  const std::string& id = progress.order().id;
  // A <id>.json in done/ means the result is already written. Otherwise the order joins ended_ as
  // if it had just ended, and reading starts at once instead of waiting for a commit.
  if (QFileInfo::exists(QDir(DoneDir(folder_.dir())).filePath(Q(id) + ".json"))) return;
  folder_.Keep(id, Q(progress.order().file));
  ended_[id] = Q(progress.order().file);
  WriteResults();
}

void OrdersService::WriteResults() {
  // One worker at a time. A call made while it reads is dropped; ids added meanwhile stay in
  // ended_, and the retry below picks them up.
  if (reading_ || ended_.empty()) return;
  reading_ = true;
  const QString path = journal_.path();
  const std::map<std::string, QString> ended = ended_;
  QPointer<OrdersService> self(this);
  (void)QtConcurrent::run(&LongWorkPool(), [path, ended, self] {
    auto results = std::make_shared<std::vector<std::pair<QString, OrderResult>>>();
    for (const auto& [id, file] : ended) {
      if (std::optional<OrderResult> result = ReadResult(path, id)) {
        results->push_back({file, std::move(*result)});
      }
    }
    // Posted to qApp rather than to this object, which may be gone by then; `self` is tested
    // there, off the worker thread.
    QMetaObject::invokeMethod(
        qApp,
        [self, results] {
          if (!self) return;
          self->reading_ = false;
          for (const auto& [file, result] : *results) {
            // Erased by id, so orders that ended during the read, or had no result yet, stay for
            // the next round.
            self->ended_.erase(result.order.id);
            self->folder_.Finish(file, result.order.id,
                                 QByteArray::fromStdString(OrderResultJson(result)),
                                 OrderResultCsv(result));
          }
          // An end not on disk yet is looked for again, also when no commit follows.
          if (!self->ended_.empty()) {
            QTimer::singleShot(kResultRetryMs, self.data(), [self] {
              if (self) self->WriteResults();
            });
          }
        },
        Qt::QueuedConnection);
  });
}

}  // namespace ormik

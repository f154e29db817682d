/*
 * Keeps at most one start write of an order under watch and turns its outcome into one journal
 * record, plus an alarm when it was not confirmed. A watch begins in Written or, after a restart,
 * in OrderStarted; console events feed it and the timer lets it time out. Both lead to Look, which
 * passes a decided state to Answer, and Answer ends the watch.
 */
#include "OrderDoseCheck.h"

#include "ConsoleNow.h"
#include "JournalKinds.h"
#include "OrderRecords.h"
#include "OrderTexts.h"

namespace ormik {

OrderDoseCheck::OrderDoseCheck(JournalService& journal, Console& console, WghtElements& form,
                               AlarmBoard& alarms, QObject* parent)
    : QObject(parent), journal_(journal), console_(console), form_(form), alarms_(alarms) {
  timer_.setInterval(kStepMs);
  connect(&timer_, &QTimer::timeout, this, &OrderDoseCheck::Look);
}

void OrderDoseCheck::Written(const ProductionOrder& order) {
  if (!order.startDoseField || order.startDoseField->empty()) return;
  const ConsoleNow now = ConsoleNowOf(console_, form_, portUp_);
  order_ = order;
  decimals_ = now.doseDecimals.value_or(2);
  afterRestart_ = false;
  watch_.emplace(order.doseKg, *order.startDoseField, now.ms);
  timer_.start();
}

void OrderDoseCheck::OrderStarted(const OrderProgress& running) {
  if (running.startDose().state != StartDose::Awaited) return;
  if (watch_ && order_.id == running.order().id) return;  // written by this run, watched
  // Written before a restart, its answer not journaled: what the controller holds now says.
  const ConsoleNow now = ConsoleNowOf(console_, form_, portUp_);
  order_ = running.order();
  decimals_ = now.doseDecimals.value_or(2);
  afterRestart_ = true;
  // A Доза already read is handed over at once; otherwise the answer waits for a later event or
  // the time-out.
  watch_ = DoseWriteWatch::AlreadySent(order_.doseKg, order_.startDoseField.value_or(""), now.ms);
  if (now.doseRead) watch_->ReadBack(now.doseRead, form_.WghtParamDozaPanel.Text());
  timer_.start();
  // Told while the journal takes the order up: its record goes after the records held.
  QMetaObject::invokeMethod(this, &OrderDoseCheck::Look, Qt::QueuedConnection);
}

void OrderDoseCheck::OrderEnded(const std::string& id) {
  // The id is compared because the watch may already belong to another order.
  if (!watch_ || order_.id != id) return;
  watch_.reset();
  timer_.stop();
}

void OrderDoseCheck::Report(const ConsoleEvent& event) {
  if (!watch_) return;
  watch_->Report(event);
  // The watch sees every event, but only these kinds are judged at once; after others the timer
  // looks within 250 ms.
  if (event.kind == ConsoleEventKind::CommandSent ||
      event.kind == ConsoleEventKind::ParamWriteSent || event.kind == ConsoleEventKind::ParamRead ||
      event.kind == ConsoleEventKind::AlarmRaised) {
    Look();
  }
}

void OrderDoseCheck::Look() {
  if (!watch_) return;
  switch (watch_->At(ConsoleNowOf(console_, form_, portUp_).ms)) {
    case DoseWriteWatch::State::Waiting:
      return;
    case DoseWriteWatch::State::Confirmed:
      Answer(true, {});
      break;
    case DoseWriteWatch::State::Failed:
      Answer(false, watch_->failure());
      break;
    case DoseWriteWatch::State::TimedOut:
      Answer(false, DoseWriteWatch::TimeOutText());
      break;
  }
}

void OrderDoseCheck::Answer(bool confirmed, std::string why) {
  // Ended before anything is recorded, so a later Look finds no watch and cannot answer twice.
  watch_.reset();
  timer_.stop();
  const std::string reason = confirmed || !afterRestart_ ? why : "после перезапуска: " + why;
  journal_.ProgramRecord(kind::kOrderDose, OrderDoseFields(order_, decimals_, confirmed, reason));
  if (!confirmed) {
    alarms_.ConsoleNotice(StartDoseAlarmText(order_.id, order_.doseKg, decimals_, reason),
                          console_.CurTime);
  }
}

}  // namespace ormik

#pragma once

#include <QObject>
#include <QTimer>
#include <optional>
#include <string>

#include "AlarmBoard.h"
#include "ConsoleEvents.h"
#include "DoseWriteWatch.h"
#include "JournalService.h"
#include "WghtMain.h"

namespace ormik {

// The Доза a plain order's start handed to the console, watched until the controller
// confirms it, as each of a recipe's writes is (DoseWriteWatch): its answer is an
// order_dose record, and a write not confirmed (its place in the queue taken by a Пуск or
// an entry, refused, answered by an alarm, not read back in time) is an alarm of the
// console's own with the reason. Пуск is never held back: the order runs on, and its
// records and papers say that its Доза was not confirmed.
//
// After a restart the journal says whether the start's write was answered: one that was
// not is decided by the controller's Доза as the new run reads it (the write went out
// before the kill, or it did not).
class OrderDoseCheck : public QObject, public ConsoleEvents {
  Q_OBJECT

 public:
  // How often the time-out is looked at while a write is watched.
  static constexpr int kStepMs = 250;

  OrderDoseCheck(JournalService& journal, Console& console, WghtElements& form, AlarmBoard& alarms,
                 QObject* parent = nullptr);

  void Report(const ConsoleEvent& event) override;
  // The port's state: up when it reports no fault.
  void LinkChanged(bool up) { portUp_ = up; }

  // The console took `order`'s start write (its startDoseField) just now.
  void Written(const ProductionOrder& order);
  // The running order as the journal has it, live or read back after a restart: a start
  // write the journal has no answer to and that is not watched is watched again.
  void OrderStarted(const OrderProgress& running);
  // The order ended: its write is no longer watched.
  void OrderEnded(const std::string& id);

  // A write is watched.
  bool watching() const { return watch_.has_value(); }

 private:
  void Look();
  // `why` by value: the watch it may come from ends here.
  void Answer(bool confirmed, std::string why);

  JournalService& journal_;
  Console& console_;
  WghtElements& form_;
  AlarmBoard& alarms_;
  std::optional<DoseWriteWatch> watch_;
  ProductionOrder order_;  // whose write is watched
  int decimals_ = 2;       // the Доза field's places when it was written
  bool afterRestart_ = false;
  bool portUp_ = true;
  QTimer timer_;
};

}  // namespace ormik

#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "AlarmBoard.h"
#include "JournalService.h"
#include "OrderDoseCheck.h"
#include "OrderFolder.h"
#include "OrderStamp.h"
#include "OrderStart.h"
#include "RecipeRunner.h"
#include "RecipesService.h"
#include "WghtMain.h"

namespace ormik {

// The scale's production orders: its orders folder watched, an order started by the operator
// (or by itself, when its file asks for autostart and none runs) with Доза written first
// when the controller does not hold the dose (that write watched until the controller
// confirms it: OrderDoseCheck), each batch out of tolerance an alarm of the console's own,
// and an ended order's result written to done/ from the journal's stored records once they
// are on disk. A recipe order copies its recipe from the recipes folder when it starts, and
// its sequence (RecipeRunner) writes each component's Доза. What an order is lives in the
// journal's records; this object only acts on them.
class OrdersService : public QObject, public OrderObserver {
  Q_OBJECT

 public:
  OrdersService(QString dir, JournalService& journal, Console& console, WghtElements& form,
                AlarmBoard& alarms, QObject* parent = nullptr);
  ~OrdersService() override;

  void Start();
  OrderFolder& folder() { return folder_; }
  const std::optional<OrderProgress>& running() const { return journal_.runningOrder(); }
  // The last batch counted toward an order (the running one, or the one that ended last);
  // none since the program started or the order started.
  const std::optional<OrderBatch>& lastBatch() const { return lastBatch_; }
  const QString& dir() const { return folder_.dir(); }
  // The inbox files rejected since the program started, the newest last (file, reason), at
  // most kRejectionsKept.
  static constexpr std::size_t kRejectionsKept = 20;
  const std::vector<std::pair<QString, QString>>& rejections() const { return rejections_; }
  // The journal the orders are kept in (their reports read it).
  JournalService& journal() { return journal_; }
  // The recipes beside the orders, and the running recipe order's sequence (the console's
  // events go to it).
  RecipesService& recipes() { return recipes_; }
  RecipeRunner& runner() { return runner_; }
  // The watch of a plain order's start Доза (the console's events go to it too).
  OrderDoseCheck& doseCheck() { return doseCheck_; }

  // Starts the waiting order of inbox file `file`: empty when it started, else why not.
  QString StartOrder(const QString& file);
  // Ends the running order early (Closed) or calls it off (Cancelled).
  QString EndOrder(OrderEnd status);

  void LinkChanged(bool up);

  // The default folder of a port's orders: beside its journal, named for the port.
  static QString DefaultDir(const QString& journalPath);

 signals:
  // The running order or the waiting ones changed.
  void changed();
  // What the orders could not do, in Russian; empty when they work again.
  void problemChanged(const QString& text);

 private:
  void OrderStarted(const OrderProgress& progress) override;
  void OrderBatchCounted(const OrderProgress& progress, const OrderBatchCount& counted,
                         const JournalRecord& batch) override;
  void OrderEnded(const OrderProgress& progress, OrderEnd status) override;
  void OrderEndedBefore(const OrderProgress& progress) override;
  void OrderMoved(const OrderProgress& progress) override;

  void Rejected(const QString& file, const QString& reason);
  OrderStartConditions Conditions() const;
  void TryAutostart();
  // Looks for the ended orders' records on disk and writes their results.
  void WriteResults();

  JournalService& journal_;
  Console& console_;
  WghtElements& form_;
  AlarmBoard& alarms_;
  OrderFolder folder_;
  RecipesService recipes_;
  RecipeRunner runner_;
  OrderDoseCheck doseCheck_;
  std::optional<OrderBatch> lastBatch_;
  std::vector<std::pair<QString, QString>> rejections_;
  bool linkUp_ = true;  // no fault told by the port (none is told while it stays open)
  // Ended orders whose results are still to be written: id → inbox file.
  std::map<std::string, QString> ended_;
  bool reading_ = false;
  QTimer autostart_;
};

}  // namespace ormik

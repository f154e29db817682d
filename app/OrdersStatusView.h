#pragma once

#include <QObject>
#include <QString>

#include "AlarmBoard.h"
#include "OrdersService.h"
#include "QtClock.h"
#include "QtErrorReport.h"

namespace ormik {

class MainWindow;

// What the orders folder and the recipes folder cannot do (a done/ that cannot be written,
// an inbox or a folder that cannot be made, a file that cannot be moved aside), shown as
// the other parts show their state: a line of status panel 0's tooltip, each new fault told
// once in a box that blocks nothing, and, while it stands, an alarm of the console's own in
// the alarm list (a result for the plant's systems that is not written is data out of
// sight), cleared when the folder works again.
class OrdersStatusView : public QObject {
  Q_OBJECT

 public:
  OrdersStatusView(OrdersService& orders, MainWindow& window, AlarmBoard& alarms);

  // The alarm list's keys of the two folders' faults.
  static constexpr char kOrdersAlarmSource[] = "orders";
  static constexpr char kRecipesAlarmSource[] = "recipes";

  // The box, while it is on screen.
  QMessageBox* openBox() const { return box_.openBox(); }

 private:
  void onProblem(QString& shown, const char* source, const QString& text);

  MainWindow& window_;
  AlarmBoard& alarms_;
  QtClock clock_;
  QtErrorReport box_;
  QString orders_;
  QString recipes_;
};

}  // namespace ormik

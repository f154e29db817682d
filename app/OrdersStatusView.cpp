/*
 * Passes the problem texts of the orders and recipes folders on to the window's status, the alarm
 * list and an error box, acting only when a folder's text has changed.
 */
#include "OrdersStatusView.h"

#include "MainWindow.h"

namespace ormik {

OrdersStatusView::OrdersStatusView(OrdersService& orders, MainWindow& window, AlarmBoard& alarms)
    : window_(window), alarms_(alarms), box_(&window) {
  connect(&orders, &OrdersService::problemChanged, this,
          [this](const QString& text) { onProblem(orders_, kOrdersAlarmSource, text); });
  connect(&orders.recipes(), &RecipesService::problemChanged, this,
          [this](const QString& text) { onProblem(recipes_, kRecipesAlarmSource, text); });
}

void OrdersStatusView::onProblem(QString& shown, const char* source, const QString& text) {
  if (text == shown) return;
  // `shown` refers to orders_ or recipes_, so it must be set before the two are joined below.
  shown = text;
  QStringList lines{orders_, recipes_};
  lines.removeAll(QString());
  window_.setOrdersStatus(lines.join(u'\n'));
  // One row a folder in the alarm list, its problems on one line.
  QString alarm = text;
  alarm.replace(u'\n', QStringLiteral("; "));
  // An empty text goes through as well: that is how the folder's alarm is cleared.
  alarms_.ConsoleFault(source, alarm.toStdString(), clock_.Now());
  if (!text.isEmpty()) box_.ShowError(text.toStdString());
}

}  // namespace ormik

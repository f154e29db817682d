#include "OrdersDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include "DecimalText.h"
#include "OrderReportDialog.h"
#include "OrdersService.h"

namespace ormik {

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

QString Kg(double kg) {
  return Q(DecimalText(kg, 3)) + QStringLiteral(" кг");
}

QString Planned(const ProductionOrder& order) {
  return order.batches ? QString::number(*order.batches) + QStringLiteral(" партий")
                       : Kg(*order.totalKg);
}

QString ToleranceText(const ProductionOrder& order) {
  return order.tolerance.unit == Tolerance::Unit::Kg
             ? QStringLiteral("± ") + Kg(order.tolerance.value)
             : QStringLiteral("± ") + Q(DecimalText(order.tolerance.value, 2)) +
                   QStringLiteral(" %");
}

}  // namespace

OrdersDialog::OrdersDialog(OrdersService& orders, QWidget* parent)
    : QDialog(parent), orders_(orders) {
  setWindowTitle(QStringLiteral("Заказы"));
  auto* layout = new QVBoxLayout(this);
  running_ = new QLabel(this);
  running_->setWordWrap(true);
  layout->addWidget(running_);
  auto* runningButtons = new QHBoxLayout;
  close_ = new QPushButton(QStringLiteral("Закрыть досрочно"), this);
  cancel_ = new QPushButton(QStringLiteral("Отменить заказ"), this);
  runningButtons->addWidget(close_);
  runningButtons->addWidget(cancel_);
  runningButtons->addStretch();
  layout->addLayout(runningButtons);
  layout->addWidget(new QLabel(QStringLiteral("Ожидают:"), this));
  waiting_ = new QTableWidget(0, 7, this);
  waiting_->setHorizontalHeaderLabels({QStringLiteral("Заказ"), QStringLiteral("Продукт"),
                                       QStringLiteral("Партия"), QStringLiteral("Доза"),
                                       QStringLiteral("Допуск"), QStringLiteral("План"),
                                       QStringLiteral("Заказчик")});
  waiting_->setSelectionBehavior(QAbstractItemView::SelectRows);
  waiting_->setSelectionMode(QAbstractItemView::SingleSelection);
  waiting_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  waiting_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  waiting_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(waiting_);
  auto* waitingButtons = new QHBoxLayout;
  start_ = new QPushButton(QStringLiteral("Начать"), this);
  waitingButtons->addWidget(start_);
  waitingButtons->addStretch();
  report_ = new QPushButton(QStringLiteral("Отчёт по заказу…"), this);
  report_->setEnabled(orders_.journal().enabled());
  waitingButtons->addWidget(report_);
  layout->addLayout(waitingButtons);
  answer_ = new QLabel(this);
  answer_->setWordWrap(true);
  layout->addWidget(answer_);
  resize(760, 420);

  connect(start_, &QPushButton::clicked, this, &OrdersDialog::startSelected);
  connect(waiting_, &QTableWidget::cellDoubleClicked, this, &OrdersDialog::startSelected);
  connect(close_, &QPushButton::clicked, this, [this] { endRunning(false); });
  connect(cancel_, &QPushButton::clicked, this, [this] { endRunning(true); });
  connect(report_, &QPushButton::clicked, this, &OrdersDialog::openReport);
  connect(waiting_, &QTableWidget::itemSelectionChanged, this, &OrdersDialog::refresh);
  connect(&orders_, &OrdersService::changed, this, &OrdersDialog::refresh);
  refresh();
}

void OrdersDialog::refresh() {
  const std::optional<OrderProgress>& running = orders_.running();
  if (running) {
    const ProductionOrder& order = running->order();
    running_->setText(
        QStringLiteral("Идёт заказ «%1»: %2, партия %3, доза %4 %5. Сделано: %6, %7; вне "
                       "допуска: %8.")
            .arg(Q(order.id), Q(order.product), Q(order.lot), Kg(order.doseKg), ToleranceText(order),
                 order.batches ? Q(running->NumberText(running->batchesDone())) + " партий"
                               : QString::number(running->batchesDone()) + " партий",
                 Kg(running->kgDone()) +
                     (order.totalKg ? QStringLiteral(" из ") + Kg(*order.totalKg) : QString()),
                 QString::number(running->outOfTolerance())));
  } else {
    running_->setText(QStringLiteral("Заказ не идёт."));
  }
  close_->setEnabled(running.has_value());
  cancel_->setEnabled(running.has_value());

  const QString selected =
      waiting_->currentRow() >= 0 && waiting_->item(waiting_->currentRow(), 0)
          ? waiting_->item(waiting_->currentRow(), 0)->data(Qt::UserRole).toString()
          : QString();
  const auto& waiting = orders_.folder().waiting();
  QSignalBlocker quiet(waiting_);
  waiting_->setRowCount(int(waiting.size()));
  for (int row = 0; row < int(waiting.size()); ++row) {
    const ProductionOrder& order = waiting[std::size_t(row)].order;
    const QStringList cells = {Q(order.id),      Q(order.product), Q(order.lot),
                               Kg(order.doseKg), ToleranceText(order), Planned(order),
                               Q(order.customer)};
    for (int column = 0; column < cells.size(); ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      if (column == 0) item->setData(Qt::UserRole, waiting[std::size_t(row)].file);
      waiting_->setItem(row, column, item);
    }
    if (waiting[std::size_t(row)].file == selected) waiting_->selectRow(row);
  }
  start_->setEnabled(waiting_->currentRow() >= 0 && !running);
}

void OrdersDialog::startSelected() {
  const int row = waiting_->currentRow();
  if (row < 0 || !waiting_->item(row, 0)) {
    answer_->setText(QStringLiteral("Выберите заказ в списке ожидающих."));
    return;
  }
  const QString refusal = orders_.StartOrder(waiting_->item(row, 0)->data(Qt::UserRole).toString());
  answer_->setText(refusal.isEmpty() ? QStringLiteral("Заказ начат.") : refusal);
  refresh();
}

void OrdersDialog::endRunning(bool cancel) {
  const QString question =
      cancel ? QStringLiteral("Отменить заказ? Сделанные партии останутся в журнале.")
             : QStringLiteral("Закрыть заказ досрочно?");
  QMessageBox ask(QMessageBox::Question, windowTitle(), question, QMessageBox::NoButton, this);
  QPushButton* yes = ask.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
  ask.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
  ask.exec();
  if (ask.clickedButton() != yes) {
    answer_->setText(QStringLiteral("Заказ продолжается."));
    return;
  }
  const QString refusal = orders_.EndOrder(cancel ? OrderEnd::Cancelled : OrderEnd::Closed);
  answer_->setText(refusal.isEmpty() ? (cancel ? QStringLiteral("Заказ отменён.")
                                               : QStringLiteral("Заказ закрыт."))
                                     : refusal);
  refresh();
}

void OrdersDialog::openReport() {
  auto* dialog =
      new OrderReportDialog(orders_.journal().path(), orders_.journal().scaleName(), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  if (const std::optional<OrderProgress>& running = orders_.running()) {
    dialog->preferOrder(Q(running->order().id));
  }
  dialog->show();
}

void AttachOrdersDialog(QWidget& window, OrdersService& orders) {
  auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), &window);
  QObject::connect(shortcut, &QShortcut::activated, &window, [&window, &orders] {
    auto* dialog = new OrdersDialog(orders, &window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
  });
}

}  // namespace ormik

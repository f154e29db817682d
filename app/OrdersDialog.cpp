/*
 * Shows the running, waiting and ended orders and passes the operator's choices to OrdersService
 * and its recipe runner. The dialog keeps no copy of the orders: refresh redraws the running
 * order, the waiting list and the refused files from the service whenever it reports a change.
 * Ended orders come from the journal file instead, read on the long work pool by loadFinished and
 * put into the table back on the GUI thread. Each action takes a refusal text from the service,
 * where empty means done, shows the outcome in one label and calls refresh.
 */
#include "OrdersDialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#include "AskYesNo.h"
#include "DecimalText.h"
#include "JournalReader.h"
#include "LongWorkPool.h"
#include "OrderReportDialog.h"
#include "OrderReportSource.h"
#include "OrderTexts.h"
#include "OrdersService.h"
#include "RecipeComponents.h"
#include "RecipesDialog.h"
#include "RecordText.h"
#include "RoleGuard.h"

namespace ormik {

namespace {

// The last ended orders listed: enough for a shift, few enough to read at once.
constexpr int kFinishedShown = 20;
// The inbox files not taken shown under the list: the latest few.
constexpr std::size_t kRejectedShown = 3;

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Three places show the weight to the gram.
QString Kg(double kg) {
  return Q(DecimalText(kg, 3)) + QStringLiteral(" кг");
}

// A recipe order is planned in runs and scale, a plain one in batches or in total kilograms. With
// no batch count, totalKg is read unchecked, so a plain order must carry one of the two.
QString Planned(const ProductionOrder& order) {
  if (order.IsRecipe()) {
    return QStringLiteral("%1 раз, масштаб %2")
        .arg(RecipeRuns(order))
        .arg(Q(DecimalText(order.scale, PlacesShowing(order.scale, 0))));
  }
  return order.batches ? QString::number(*order.batches) + QStringLiteral(" партий")
                       : Kg(*order.totalKg);
}

QString DoseText(const ProductionOrder& order) {
  return order.IsRecipe() ? QStringLiteral("рецепт «%1»").arg(Q(order.recipeId)) : Kg(order.doseKg);
}

// A recipe has no single tolerance to show, as each component is judged by its own. Kilograms get
// three places, percent two.
QString ToleranceText(const ProductionOrder& order) {
  if (order.IsRecipe()) return QStringLiteral("по компонентам");
  return order.tolerance.unit == Tolerance::Unit::Kg
             ? QStringLiteral("± ") + Kg(order.tolerance.value)
             : QStringLiteral("± ") + Q(DecimalText(order.tolerance.value, 2)) +
                   QStringLiteral(" %");
}

}  // namespace

// Builds the widgets first, then the connections, and fills the lists last, because refresh
// touches nearly every widget made here.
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
  continue_ = new QPushButton(QStringLiteral("Продолжить"), this);
  correct_ = new QPushButton(QStringLiteral("Досыпать"), this);
  resume_ = new QPushButton(QStringLiteral("Повторить"), this);
  continue_->setToolTip(QStringLiteral("Принять компонент вне допуска и перейти к следующему"));
  correct_->setToolTip(QStringLiteral("Записать недостающее как Дозу и досыпать тот же компонент"));
  resume_->setToolTip(QStringLiteral("Записать Дозу остановленного рецепта ещё раз"));
  runningButtons->addWidget(continue_);
  runningButtons->addWidget(correct_);
  runningButtons->addWidget(resume_);
  layout->addLayout(runningButtons);
  layout->addWidget(new QLabel(QStringLiteral("Ожидают:"), this));
  // The seven headings stand in the same order as the cells refresh puts in each row; a column
  // added here needs its cell there.
  waiting_ = new QTableWidget(0, 7, this);
  waiting_->setHorizontalHeaderLabels({QStringLiteral("Заказ"), QStringLiteral("Продукт"),
                                       QStringLiteral("Лот"), QStringLiteral("Доза"),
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
  recipes_ = new QPushButton(QStringLiteral("Рецепты…"), this);
  waitingButtons->addWidget(recipes_);
  report_ = new QPushButton(QStringLiteral("Отчёт по заказу…"), this);
  // The report is read from the journal's file, so without a journal the button stays off. It is
  // set only here; refresh does not touch it.
  report_->setEnabled(orders_.journal().enabled());
  waitingButtons->addWidget(report_);
  layout->addLayout(waitingButtons);
  answer_ = new QLabel(this);
  answer_->setWordWrap(true);
  layout->addWidget(answer_);
  rejected_ = new QLabel(this);
  rejected_->setObjectName(QStringLiteral("OrdersRejected"));
  rejected_->setWordWrap(true);
  // The text holds names and reasons of incoming files; as plain text, a "<" in them is shown and
  // not taken for markup.
  rejected_->setTextFormat(Qt::PlainText);
  layout->addWidget(rejected_);
  layout->addWidget(new QLabel(QStringLiteral("Завершены:"), this));
  finished_ = new QTableWidget(0, 4, this);
  finished_->setHorizontalHeaderLabels({QStringLiteral("Заказ"), QStringLiteral("Продукт"),
                                        QStringLiteral("Лот"), QStringLiteral("Итог")});
  finished_->setSelectionMode(QAbstractItemView::NoSelection);
  finished_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  finished_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  finished_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(finished_);
  resize(760, 560);

  connect(start_, &QPushButton::clicked, this, &OrdersDialog::startSelected);
  // A double click does not pass through the button, so it reaches StartOrder even while the
  // button is disabled; the service's refusal is then the answer shown.
  connect(waiting_, &QTableWidget::cellDoubleClicked, this, &OrdersDialog::startSelected);
  connect(close_, &QPushButton::clicked, this, [this] { endRunning(false); });
  connect(cancel_, &QPushButton::clicked, this, [this] { endRunning(true); });
  connect(report_, &QPushButton::clicked, this, &OrdersDialog::openReport);
  // The numbers are decide's choices: 0 continues, 1 corrects, 2 resumes.
  connect(continue_, &QPushButton::clicked, this, [this] { decide(0); });
  connect(correct_, &QPushButton::clicked, this, [this] { decide(1); });
  connect(resume_, &QPushButton::clicked, this, [this] { decide(2); });
  connect(recipes_, &QPushButton::clicked, this, [this] {
    auto* dialog = new RecipesDialog(orders_.recipes(), this);
    // The guard is read at the click, so one given through setRoles after construction reaches the
    // recipes too.
    dialog->setRoles(roles_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
  });
  // The start button depends on the selection, which is why a selection change redraws as well.
  connect(waiting_, &QTableWidget::itemSelectionChanged, this, &OrdersDialog::refresh);
  connect(&orders_, &OrdersService::changed, this, &OrdersDialog::refresh);
  // An ended order's result is written once its end is on disk: the list then has it.
  connect(&orders_.folder(), &OrderFolder::finished, this, &OrdersDialog::loadFinished);
  refresh();
  loadFinished();
}

// Reads one list at a time. Both flags are touched only on the GUI thread, here and in the queued
// call below, so they need no lock.
void OrdersDialog::loadFinished() {
  if (!orders_.journal().enabled()) return;
  if (loadingFinished_) {
    // Requests during a read are merged: three of them lead to one more read, which starts after
    // the last of them and so sees what they announced.
    loadFinishedAgain_ = true;
    return;
  }
  loadingFinished_ = true;
  loadFinishedAgain_ = false;
  using Finished = std::optional<std::vector<StartedOrder>>;
  // The dialog may be closed and deleted while the file is read. The worker only carries this
  // pointer along; it is tested on the GUI thread, where the dialog is destroyed.
  QPointer<OrdersDialog> self(this);
  (void)QtConcurrent::run(&LongWorkPool(), [path = orders_.journal().path(), self] {
    // The reader is made on the worker's thread from a copied path, so nothing of the dialog or
    // the service is used there.
    JournalReader journal(path, "orders-dialog");
    QString error;
    // One more than shown is read because the order still running takes a place: of 21 started
    // orders with one running, 20 ended ones remain.
    auto read = std::make_shared<Finished>(LoadStartedOrders(journal, kFinishedShown + 1, &error));
    // Posted to the application object and not to the dialog, which may be gone by now.
    QMetaObject::invokeMethod(
        qApp,
        [self, read, error] {
          if (!self) return;
          self->loadingFinished_ = false;
          QTableWidget& table = *self->finished_;
          // No list means the read failed, and the error takes the place of the first row.
          if (!*read) {
            table.setRowCount(1);
            table.setItem(0, 0, new QTableWidgetItem(error));
          } else {
            std::vector<StartedOrder> ended;
            for (const StartedOrder& order : **read) {
              // An empty status marks an order without an end; it belongs in the text above, not
              // in this list.
              if (!order.status.empty() && int(ended.size()) < kFinishedShown) {
                ended.push_back(order);
              }
            }
            table.setRowCount(int(ended.size()));
            for (int row = 0; row < int(ended.size()); ++row) {
              const StartedOrder& order = ended[std::size_t(row)];
              const QStringList cells = {Q(order.id), Q(order.product), Q(order.lot),
                                         Q(OrderStatusText(order.status))};
              for (int column = 0; column < cells.size(); ++column) {
                table.setItem(row, column, new QTableWidgetItem(cells[column]));
              }
            }
          }
          // Comes after loadingFinished_ is cleared, otherwise the new call would only set the
          // flag again and no read would start. It runs after a failed read too.
          if (self->loadFinishedAgain_) self->loadFinished();
        },
        Qt::QueuedConnection);
  });
}

void OrdersDialog::refresh() {
  const std::optional<OrderProgress>& running = orders_.running();
  // Three cases in one pointer: null when no order runs, pointing to an empty optional for a plain
  // order, to a filled one for a recipe. Hence the double test wherever it is used.
  const std::optional<RecipeState>* recipe = running ? &running->recipe() : nullptr;
  if (recipe && *recipe) {
    const ProductionOrder& order = running->order();
    const RecipeState& r = **recipe;
    // Empty at the last component, which the text then says instead of naming the next one.
    const std::optional<RecipeStep> next = running->NextStep();
    running_->setText(
        QStringLiteral("Идёт заказ «%1» по рецепту «%2»: %3, лот %4. Компонент %5: доза %6 "
                       "± %7, набрано %8. Следующий: %9. %10")
            .arg(Q(order.id), Q(order.recipeId), Q(order.product), Q(order.lot),
                 Q(ComponentStepText(order, r.step)), Kg(running->doseKg()),
                 Kg(running->toleranceKg()), Kg(r.kg),
                 next ? Q(ComponentOf(order, next->component)->name) + " " +
                            Kg(ComponentTargetKg(order, next->component))
                      : QStringLiteral("нет, последний"),
                 orders_.runner().stateText()));
  } else if (running) {
    const ProductionOrder& order = running->order();
    running_->setText(
        QStringLiteral("Идёт заказ «%1»: %2, лот %3, доза %4 %5. Сделано: %6, %7; вне "
                       "допуска: %8.")
            .arg(Q(order.id), Q(order.product), Q(order.lot), Kg(order.doseKg),
                 ToleranceText(order),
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
  const bool byRecipe = recipe && *recipe;
  continue_->setVisible(byRecipe);
  correct_->setVisible(byRecipe);
  resume_->setVisible(byRecipe);
  // Each test begins with byRecipe, which guards the pointers read after it. A halted recipe can
  // be resumed but not corrected, so these two buttons are never enabled together.
  continue_->setEnabled(byRecipe && running->AwaitingDecision());
  correct_->setEnabled(byRecipe && running->CorrectionKg().has_value() && (*recipe)->halt.empty());
  resume_->setEnabled(byRecipe && !(*recipe)->halt.empty());

  // The selection is remembered by file, not by row, since rows shift as orders come and go. With
  // files a, b, c and b selected, b moves from row 1 to row 0 when a leaves, and the selection
  // follows it. Taken before the rows are replaced.
  const QString selected =
      waiting_->currentRow() >= 0 && waiting_->item(waiting_->currentRow(), 0)
          ? waiting_->item(waiting_->currentRow(), 0)->data(Qt::UserRole).toString()
          : QString();
  const auto& waiting = orders_.folder().waiting();
  // selectRow below would emit itemSelectionChanged, which is connected to refresh, and the redraw
  // would call itself. The table's model is a separate object, so the view still follows the new
  // rows.
  QSignalBlocker quiet(waiting_);
  waiting_->setRowCount(int(waiting.size()));
  for (int row = 0; row < int(waiting.size()); ++row) {
    const ProductionOrder& order = waiting[std::size_t(row)].order;
    const QStringList cells = {Q(order.id),      Q(order.product),     Q(order.lot),
                               DoseText(order),  ToleranceText(order), Planned(order),
                               Q(order.customer)};
    for (int column = 0; column < cells.size(); ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      // The first cell carries the order's file, the key by which startSelected and the selection
      // above find the order; the visible id is not used for that.
      if (column == 0) item->setData(Qt::UserRole, waiting[std::size_t(row)].file);
      waiting_->setItem(row, column, item);
    }
    if (waiting[std::size_t(row)].file == selected) waiting_->selectRow(row);
  }
  // Judged after the rows are filled and the selection restored.
  start_->setEnabled(waiting_->currentRow() >= 0 && !running);

  const auto& refused = orders_.rejections();
  QStringList lines;
  // Starts at the last three: of 5 refusals, at 5 - 3 = 2, giving entries 2, 3 and 4. The size is
  // compared first because the subtraction is unsigned, and 2 - 3 would wrap to a huge index.
  for (std::size_t i = refused.size() > kRejectedShown ? refused.size() - kRejectedShown : 0;
       i < refused.size(); ++i) {
    lines << QStringLiteral("%1 — %2").arg(refused[i].first, refused[i].second);
  }
  rejected_->setText(lines.isEmpty() ? QString()
                                     : QStringLiteral("Не приняты (перенесены в rejected/): ") +
                                           lines.join(QStringLiteral("; ")));
}

// Starts the order of the current row by its file. The service decides, and its refusal is shown
// as it stands.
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

// Null means no role checks at all. The guard is not owned and must outlive the dialog, which asks
// it again at each ending.
void OrdersDialog::setRoles(const RoleGuard* roles) {
  roles_ = roles;
  if (!roles_) return;
  roles_->ShowAvailability(Action::CloseOrder, *close_);
  roles_->ShowAvailability(Action::CancelOrder, *cancel_);
}

// The role is checked before the question, so an operator who may not end the order is not asked
// to confirm it. The order is touched only after a yes.
void OrdersDialog::endRunning(bool cancel) {
  const Action action = cancel ? Action::CancelOrder : Action::CloseOrder;
  if (roles_ && !roles_->Permits(action, cancel ? cancel_ : close_)) {
    answer_->setText(QString::fromStdString(RoleRefusalText(MeaningOf(action).role)));
    return;
  }
  const QString question =
      cancel ? QStringLiteral("Отменить заказ? Сделанные партии останутся в журнале.")
             : QStringLiteral("Закрыть заказ досрочно?");
  if (!AskYesNo(this, question)) {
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
  // The running order is proposed to the report before it is shown; with none running, no
  // preference is given.
  if (const std::optional<OrderProgress>& running = orders_.running()) {
    dialog->preferOrder(Q(running->order().id));
  }
  dialog->show();
}

// Passes the operator's choice for a recipe to the runner; a value other than 0 or 1 resumes.
void OrdersDialog::decide(int which) {
  RecipeRunner& runner = orders_.runner();
  QString refusal;
  if (which == 0) {
    refusal = runner.Continue();
    answer_->setText(refusal.isEmpty() ? QStringLiteral("Рецепт продолжен: следующий компонент.")
                                       : QStringLiteral("Не продолжено: ") + refusal);
  } else if (which == 1) {
    // The question names the very kilograms that will be written (in the Доза field's places).
    const RecipeRunner::CorrectionOffer offer = runner.OfferCorrection();
    // Asked only when there is an amount to offer. Without one, Correct is called all the same,
    // and its refusal tells the operator why.
    if (offer.kg &&
        !AskYesNo(this,
                  QStringLiteral("%1 того же компонента? Доза будет записана.").arg(offer.what))) {
      answer_->setText(QStringLiteral("Коррекция не заказана."));
      return;
    }
    QString what;
    // The offered kilograms go back to the runner, so it knows the amount the operator agreed to;
    // on success `what` opens the answer's text.
    refusal = runner.Correct(&what, offer.kg);
    answer_->setText(refusal.isEmpty() ? what + QStringLiteral(": Доза записывается, затем Пуск.")
                                       : QStringLiteral("Коррекции нет: ") + refusal);
  } else {
    refusal = runner.Resume();
    answer_->setText(refusal.isEmpty() ? QStringLiteral("Рецепт возобновлён: Доза записывается.")
                                       : QStringLiteral("Не возобновлено: ") + refusal);
  }
  refresh();
}

// Binds Ctrl+O in `window` to a new dialog at each press, deleted when closed. The shortcut keeps
// a reference to `orders` and the pointer `roles`, so both must live as long as the window can
// receive the key.
void AttachOrdersDialog(QWidget& window, OrdersService& orders, const RoleGuard* roles) {
  auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), &window);
  QObject::connect(shortcut, &QShortcut::activated, &window, [&window, &orders, roles] {
    auto* dialog = new OrdersDialog(orders, &window);
    dialog->setRoles(roles);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
  });
}

}  // namespace ormik

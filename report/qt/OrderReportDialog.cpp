/*
 * Lets the operator pick a started order and have its report written as PDF or printed. The
 * constructor builds the widgets and starts a background read of the orders; the two output
 * buttons become usable once that read has filled the list. The chosen id then goes into a maker
 * from OrderReportMaker, which WritePaperOnWorker or PrintPaperOnWorker runs. Outcomes come back
 * through finish, which sets the status line first and then calls onDone.
 */
#include "OrderReportDialog.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "OrderReportLines.h"
#include "PaperWork.h"
#include "RecordText.h"
#include "SaveFileChoice.h"
#include "ShiftReportPrinter.h"
#include "WorkProgress.h"

namespace ormik {

namespace {

struct LoadedOrders {
  std::optional<std::vector<StartedOrder>> orders;
  QString error;
};

QString OrderItemText(const StartedOrder& order) {
  // The four-argument arg fills all the places in one pass, so a product name that itself holds
  // "%3" is printed as it stands. An empty status means that no end was found for the order.
  return QStringLiteral("%1 — %2, лот %3 (%4)")
      .arg(QString::fromStdString(order.id), QString::fromStdString(order.product),
           QString::fromStdString(order.lot),
           order.status.empty() ? QStringLiteral("идёт")
                                : QString::fromStdString(OrderStatusText(order.status)));
}

// Reads and lays out the report of order `id` on the worker's thread.
PaperMaker OrderReportMaker(const QString& journalPath, const QString& scaleName,
                            const QString& id) {
  // Path, name and id are copied in, since the maker runs on a worker, possibly after the caller
  // has returned. The reader is made inside so that it belongs to that thread.
  return [journalPath, scaleName, id](QString* error) -> std::optional<PaperLines> {
    JournalReader journal(journalPath, "report");
    // One reading of the clock serves both as the end of a still running order and as the time
    // printed on the paper.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const std::optional<OrderReport> report =
        LoadOrderReport(journal, id.toStdString(), now, error);
    if (!report) return std::nullopt;
    return OrderReportLines(*report, {scaleName.toStdString(), ReportTimeText(now).toStdString()});
  };
}

}  // namespace

OrderReportDialog::OrderReportDialog(QString journalPath, QString scaleName, QWidget* parent)
    : QDialog(parent), journalPath_(std::move(journalPath)), scaleName_(std::move(scaleName)) {
  setObjectName(QStringLiteral("OrderReportDialog"));
  setWindowTitle(QStringLiteral("Отчёт по заказу"));
  orders_ = new QComboBox(this);
  orders_->setMinimumContentsLength(40);
  status_ = new QLabel(QStringLiteral("Заказы читаются…"), this);
  status_->setWordWrap(true);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Заказ:"), orders_);
  auto* buttons = new QDialogButtonBox(this);
  pdf_ = buttons->addButton(QStringLiteral("PDF…"), QDialogButtonBox::ActionRole);
  print_ = buttons->addButton(QStringLiteral("Печать…"), QDialogButtonBox::ActionRole);
  buttons->addButton(QDialogButtonBox::Close);
  pdf_->setEnabled(false);
  print_->setEnabled(false);
  connect(pdf_, &QPushButton::clicked, this, [this] { saveAsPdf(); });
  connect(print_, &QPushButton::clicked, this, [this] { print(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(status_);
  layout->addWidget(buttons);
  // Comes last because its completion uses the combo box, the label and both buttons.
  loadOrders();
}

void OrderReportDialog::preferOrder(const QString& id) {
  // Kept as well as applied: before the list is read findData gives -1, and loadOrders calls this
  // again once the items exist. An unknown id leaves the selection as it was.
  preferred_ = id;
  const int index = orders_->findData(id);
  if (index >= 0) orders_->setCurrentIndex(index);
}

void OrderReportDialog::loadOrders() {
  RunWithProgress<LoadedOrders>(
      this, QStringLiteral("Заказы читаются…"),
      [path = journalPath_](QPromise<LoadedOrders>& promise) {
        JournalReader journal(path, "report");
        LoadedOrders loaded;
        loaded.orders = LoadStartedOrders(journal, kOrdersOffered, &loaded.error);
        promise.addResult(loaded);
      },
      [this](const std::optional<LoadedOrders>& loaded) {
        // An empty outer optional is a cancelled read, an empty inner one a failed read. Either
        // way both buttons stay disabled.
        if (!loaded || !loaded->orders) {
          finish(loaded ? loaded->error : QStringLiteral("Отменено"));
          return;
        }
        for (const StartedOrder& order : *loaded->orders) {
          orders_->addItem(OrderItemText(order), QString::fromStdString(order.id));
        }
        if (!preferred_.isEmpty()) preferOrder(preferred_);
        const bool any = orders_->count() > 0;
        pdf_->setEnabled(any);
        print_->setEnabled(any);
        finish(any ? QString() : QStringLiteral("В журнале нет заказов"));
      });
}

void OrderReportDialog::finish(const QString& status) {
  status_->setText(status);
  if (onDone) onDone(status);
}

QString OrderReportDialog::chosenId() const {
  // An empty list has no current data, which becomes an empty string; the callers take that as
  // nothing to do.
  return orders_->currentData().toString();
}

void OrderReportDialog::startPdf(const QString& path) {
  const QString id = chosenId();
  if (id.isEmpty()) return;
  status_->setText(QStringLiteral("Отчёт составляется…"));
  WritePaperOnWorker(this, QStringLiteral("Отчёт по заказу составляется…"),
                     OrderReportMaker(journalPath_, scaleName_, id), path,
                     [this](const QString& status) { finish(status); });
}

void OrderReportDialog::saveAsPdf() {
  const QString id = chosenId();
  if (id.isEmpty()) return;
  const QString path =
      ChooseSaveFile(this, QStringLiteral("Отчёт по заказу в PDF"),
                     QStringLiteral("заказ-%1.pdf").arg(id), QStringLiteral("PDF (*.pdf)"));
  if (!path.isEmpty()) startPdf(path);
}

void OrderReportDialog::print() {
  const QString id = chosenId();
  if (id.isEmpty()) return;
  // Shared with the job, so the printer outlives this method.
  const std::shared_ptr<QPrinter> printer = ChoosePaperPrinter(this);
  if (!printer) return;
  status_->setText(QStringLiteral("Отчёт составляется…"));
  PrintPaperOnWorker(this, QStringLiteral("Отчёт по заказу составляется…"),
                     OrderReportMaker(journalPath_, scaleName_, id), printer,
                     [this](const QString& status) { finish(status); });
}

}  // namespace ormik

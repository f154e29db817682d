#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "OrderReportSource.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace ormik {

// "Отчёт по заказу": one of the orders the journal has started (the newest first, read on
// a worker as the dialog opens), its report written to PDF or printed, read and laid out on
// a worker.
class OrderReportDialog : public QDialog {
  Q_OBJECT

 public:
  // How many of the latest orders are offered.
  static constexpr int kOrdersOffered = 50;

  OrderReportDialog(QString journalPath, QString scaleName, QWidget* parent = nullptr);

  // Chooses order `id` once the list is read (the running one, say); the newest otherwise.
  void preferOrder(const QString& id);
  QComboBox& orders() { return *orders_; }
  QLabel& statusLine() { return *status_; }
  // Writes the chosen order's report to `path` on a worker, as "PDF…" does once the file is
  // chosen.
  void startPdf(const QString& path);
  // Told the status line's text when the list has been read, and when a report has been
  // written or has failed.
  std::function<void(const QString& status)> onDone;

 private:
  void loadOrders();
  void finish(const QString& status);
  QString chosenId() const;
  void saveAsPdf();
  void print();

  QString journalPath_;
  QString scaleName_;
  QString preferred_;
  QComboBox* orders_;
  QLabel* status_;
  QPushButton* pdf_;
  QPushButton* print_;
};

}  // namespace ormik

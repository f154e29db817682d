#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace ormik {

class OrdersService;
class RoleGuard;

// "Заказы" (Ctrl+O): the orders waiting in the scale's inbox and the running one. The
// operator starts a waiting order, closes the running one early or calls it off; every
// refusal is said in the dialog, every action goes to the journal with the login. "Отчёт по
// заказу…" writes an order's report.
class OrdersDialog : public QDialog {
  Q_OBJECT

 public:
  OrdersDialog(OrdersService& orders, QWidget* parent = nullptr);
  // Who may close and cancel orders (Мастер); without it, everybody may.
  void setRoles(const RoleGuard* roles);

  QTableWidget& waitingTable() { return *waiting_; }
  // The last orders ended, newest first, as the journal has them.
  QTableWidget& finishedTable() { return *finished_; }
  QLabel& runningLine() { return *running_; }
  QLabel& answerLine() { return *answer_; }
  QPushButton& startButton() { return *start_; }
  QPushButton& closeButton() { return *close_; }
  QPushButton& cancelButton() { return *cancel_; }
  QPushButton& reportButton() { return *report_; }
  // A recipe order's decisions, and the recipes' own dialog.
  QPushButton& continueButton() { return *continue_; }
  QPushButton& correctButton() { return *correct_; }
  QPushButton& resumeButton() { return *resume_; }
  QPushButton& recipesButton() { return *recipes_; }

 private:
  void refresh();
  // Reads the last ended orders from the journal on a worker, then lists them.
  void loadFinished();
  void startSelected();
  void endRunning(bool cancel);
  // "Отчёт по заказу…": the running order's, or another the journal has.
  void openReport();
  // "Продолжить", "Досыпать" (after asking), "Повторить".
  void decide(int which);

  OrdersService& orders_;
  const RoleGuard* roles_ = nullptr;
  QTableWidget* waiting_;
  QTableWidget* finished_;
  bool loadingFinished_ = false;
  bool loadFinishedAgain_ = false;
  QLabel* running_;
  QLabel* answer_;
  QLabel* rejected_;
  QPushButton* start_;
  QPushButton* close_;
  QPushButton* cancel_;
  QPushButton* report_;
  QPushButton* continue_;
  QPushButton* correct_;
  QPushButton* resume_;
  QPushButton* recipes_;
};

// Opens the dialog from the window with Ctrl+O; `roles` as for setRoles.
void AttachOrdersDialog(QWidget& window, OrdersService& orders, const RoleGuard* roles = nullptr);

}  // namespace ormik

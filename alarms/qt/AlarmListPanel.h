#pragma once

#include <QWidget>
#include <functional>

#include "AlarmBoard.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace ormik {

// The alarms the operator has to see (code, text, since when, acknowledged or not) and
// "Квитировать". Shows the board; the click goes to onAcknowledge, which acknowledges on
// the board and records who did it.
class AlarmListPanel : public QWidget {
 public:
  explicit AlarmListPanel(const AlarmBoard& board, QWidget* parent = nullptr);

  // The board changed: the list is redrawn from the event loop, once however many changes.
  void boardChanged();
  // Redraws the list now.
  void refresh();

  std::function<void()> onAcknowledge;

  // A console time as the list shows it: the time of day, with the date when not today.
  static QString SinceText(DateTime at, const QDate& today);
  static QDateTime ToDateTime(DateTime at);

 protected:
  // Moved between the form's side and the F2 window, the panel takes another font: so do
  // its rows, as the journal's tabs beside them do.
  void changeEvent(QEvent* event) override;

 private:
  const AlarmBoard& board_;
  QLabel* title_;
  QTreeWidget* list_;
  QPushButton* acknowledge_;
  bool refreshQueued_ = false;
};

}  // namespace ormik

#pragma once

#include <QObject>

#include "AlarmBoard.h"
#include "JournalService.h"
#include "QtClock.h"
#include "QtErrorReport.h"

namespace ormik {

class MainWindow;

// The journal's state in the window, with the form unchanged: the tooltip of status panel
// 0 always says it, and each change (a fault, its end, a damaged file set aside) is told
// once in a message box that blocks nothing. A journal that cannot be written stands in
// the alarm list as well from the moment it is known, until writing works again (records
// then kept only in memory would be lost at exit). Nothing of this runs on the writer's
// thread.
class JournalStatusView : public QObject {
  Q_OBJECT

 public:
  JournalStatusView(JournalService& journal, MainWindow& window, AlarmBoard& alarms);

  // The box, while it is on screen.
  QMessageBox* openBox() const { return box_.openBox(); }

 private:
  void onState(JournalState state, const QString& text);
  // The writer's state with what sealing adds.
  void showStatus(const QString& stateText);

  MainWindow& window_;
  AlarmBoard& alarms_;
  QtClock clock_;
  QtErrorReport box_;
  QString path_;
  QString stateText_;
  JournalService& journal_;
  bool firstState_ = true;
};

}  // namespace ormik

#pragma once

#include <QObject>

#include "JournalService.h"
#include "QtErrorReport.h"

namespace ormik {

class MainWindow;

// The journal's state in the window, with the form unchanged: the tooltip of status panel
// 0 always says it, and each change (a fault, its end, a damaged file set aside) is told
// once in a message box that blocks nothing. Nothing of this runs on the writer's thread.
class JournalStatusView : public QObject {
  Q_OBJECT

 public:
  JournalStatusView(JournalService& journal, MainWindow& window);

  // The box, while it is on screen.
  QMessageBox* openBox() const { return box_.openBox(); }

 private:
  void onState(JournalState state, const QString& text);

  MainWindow& window_;
  QtErrorReport box_;
  QString path_;
  bool firstState_ = true;
};

}  // namespace ormik

#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>
#include <optional>

#include "AlarmBoard.h"
#include "JournalService.h"
#include "QtClock.h"
#include "QtErrorReport.h"
#include "StorageRoom.h"

namespace ormik {

class MainWindow;

// The journal's state in the window, with the form unchanged: the tooltip of status panel
// 0 always says it, and each change (a fault, its end, a damaged file set aside) is told
// once in a message box that blocks nothing. A journal that cannot be written stands in
// the alarm list as well from the moment it is known, until writing works again (records
// then kept only in memory would be lost at exit). Nothing of this runs on the writer's
// thread. The room on the journal's disk is looked at every `roomCheckMs` on the long work
// pool: short of it, the status says how much is left (StorageRoom.h), and nearly out of
// it, an alarm of the console's own stands as long as it lasts.
class JournalStatusView : public QObject {
  Q_OBJECT

 public:
  static constexpr int kRoomCheckMs = 60 * 1000;

  JournalStatusView(JournalService& journal, MainWindow& window, AlarmBoard& alarms,
                    int roomCheckMs = kRoomCheckMs);

  // The box, while it is on screen.
  QMessageBox* openBox() const { return box_.openBox(); }

 private:
  // Which of the console's own faults the alarm list shows.
  enum class Fault { None, NotWritten, NoRoom };

  void onState(JournalState state, const QString& text);
  void checkRoom();
  void onRoom(const std::optional<StorageRoom>& room);
  // The status and the alarm list as the writer's state, sealing and the room make them.
  void show();

  MainWindow& window_;
  AlarmBoard& alarms_;
  QtClock clock_;
  QtErrorReport box_;
  QString path_;
  JournalService& journal_;
  bool firstState_ = true;
  QString stateText_;
  bool notWritten_ = false;
  std::string roomWarning_;
  std::string roomAlarm_;
  Fault shownFault_ = Fault::None;
  QTimer roomTimer_;
  QFutureWatcher<std::optional<StorageRoom>> roomCheck_;
  QString roomPath_;  // the journal the running look is about
};

}  // namespace ormik

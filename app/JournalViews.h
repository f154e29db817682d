#pragma once

#include <QPointer>
#include <QTimer>

#include "AlarmBoard.h"
#include "JournalService.h"
#include "MainWindow.h"
#include "TrendSampleFanOut.h"
#include "TrendSampler.h"

namespace ormik {

class AlarmListPanel;
class ShiftReportDialog;
class SideArea;

// What the program shows of its journal: the trend's seconds, sampled from what the console
// reports and stored by the journal's writer, and the side area with the trend and the
// journal's tabs, beside the form when the window is wide or in a window of its own (F2),
// with "Отчёт за смену…" (Ctrl+R), a batch's "Талон партии…" and the alarm list whose
// acknowledgements are recorded with the operator's login. Nothing of it exists without a
// journal.
class JournalViews {
 public:
  // Opens "Отчёт за смену…" from any of the program's windows.
  static constexpr auto kReportKey = Qt::CTRL | Qt::Key_R;

  JournalViews(JournalService& journal, MainWindow& window, AlarmBoard& alarms);
  ~JournalViews();
  JournalViews(const JournalViews&) = delete;
  JournalViews& operator=(const JournalViews&) = delete;

  // The trend's sampler, which observes the console; null when no journal is kept.
  ConsoleEvents* sampler();
  // Null when no journal is kept.
  SideArea* sideArea() { return side_; }
  // The alarm list with "Квитировать", in the side area; null when no journal is kept.
  AlarmListPanel* alarmList() { return alarmList_; }

 private:
  // "Отчёт за смену…": from the tabs' button or Ctrl+R.
  void openShiftReport(MainWindow& window);
  // "Талон партии…" on a batch in Партии.
  void openTicket(MainWindow& window, qint64 seq);

  // Hands the sampler's seconds to the journal's writer.
  class ToWriter : public TrendSampleSink {
   public:
    explicit ToWriter(JournalWriter& writer) : writer_(writer) {}
    void Store(const TrendSample& sample) override { writer_.AppendSample(sample); }

   private:
    JournalWriter& writer_;
  };

  JournalService& journal_;
  AlarmBoard& alarms_;
  QtWallClock clock_;
  TrendSampleFanOut samples_;
  std::unique_ptr<ToWriter> toWriter_;
  TrendSampler sampler_;
  QTimer secondTimer_;
  SideArea* side_ = nullptr;                  // a child of the window
  AlarmListPanel* alarmList_ = nullptr;       // a child of the side area
  QPointer<ShiftReportDialog> reportDialog_;  // a child of the window, made when first asked
};

}  // namespace ormik

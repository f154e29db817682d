// The error box: at most one open, polling going on behind it.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QtTest>

#include "FakePlatform.h"
#include "MainWindow.h"
#include "QtErrorReport.h"
#include "WghtMain.h"

using namespace ormik;

namespace {

QList<QMessageBox*> openBoxes() {
  QList<QMessageBox*> boxes;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) boxes << box;
  return boxes;
}

}  // namespace

class TestErrorReport : public QObject {
  Q_OBJECT

 private slots:
  void oneBoxAtATime();
  void closedBoxMakesWayForTheNext();
  void badRepliesLeaveOneBoxAndPollingGoesOn();
};

void TestErrorReport::oneBoxAtATime() {
  MainWindow window;
  window.show();
  QtErrorReport report(&window);

  report.ShowError("'1,2,34' is not a valid number");
  QCOMPARE(openBoxes().size(), 1);
  QMessageBox* box = openBoxes().front();
  QCOMPARE(box->text(), QStringLiteral("'1,2,34' is not a valid number"));
  QCOMPARE(box->windowTitle(), window.windowTitle());
  QCOMPARE(box->icon(), QMessageBox::Critical);

  report.ShowError("'9,9,99' is not a valid number");
  QCOMPARE(openBoxes(), QList<QMessageBox*>{box});
  QCOMPARE(box->text(), QStringLiteral("'9,9,99' is not a valid number"));
}

void TestErrorReport::closedBoxMakesWayForTheNext() {
  MainWindow window;
  window.show();
  QtErrorReport report(&window);
  report.ShowError("first");
  QTest::mouseClick(openBoxes().front()->button(QMessageBox::Ok), Qt::LeftButton);
  QVERIFY(openBoxes().isEmpty());

  // Closed: the next error opens the box again.
  report.ShowError("second");
  QCOMPARE(openBoxes().size(), 1);
  QCOMPARE(openBoxes().front()->text(), QStringLiteral("second"));
}

void TestErrorReport::badRepliesLeaveOneBoxAndPollingGoesOn() {
  MainWindow window;
  fakes::FakePort port;
  fakes::FakeClock clock;
  fakes::FakeBeeper beeper;
  QtErrorReport report(&window);
  TFrmMainWght console(window.elements(), port, clock, beeper, report);
  window.bindConsole(console);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));

  // Остаток with two separators: it never converts, and the controller keeps sending it.
  constexpr int kTicks = 30;
  for (int i = 0; i < kTicks; ++i) {
    clock.ms += kTickIntervalMs;
    console.TimerTimer();
    port.Receive("01,2,34");
    QTest::qWait(1);
  }

  QCOMPARE(openBoxes().size(), 1);
  QVERIFY(openBoxes().front()->text().contains(QStringLiteral("1,2,34")));
  // Every tick asked again for the same step of the read cycle.
  const std::vector<std::string> expected(kTicks, "T0M");
  QCOMPARE(port.writes, expected);
  QVERIFY(!window.findChild<QWidget*>(QStringLiteral("AvarTrmnlLabel"))->isVisible());

  // The box blocks nothing: Стоп can still be pressed while it is open.
  QVERIFY(QApplication::activeModalWidget() == nullptr);
  QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("WghtParamDesignedOutPanel")),
                    Qt::LeftButton);
  QCOMPARE(int(console.PendCmd), int(CmdStop));
  QCOMPARE(int(console.StopReq), 1);
}

QTEST_MAIN(TestErrorReport)
#include "tst_errorreport.moc"

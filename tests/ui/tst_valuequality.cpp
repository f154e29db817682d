// Values the controller has not confirmed, on the real window (offscreen): the start texts
// and every value while the line is lost are drawn in grey, in their places, and in their
// normal colour again once read; the link panel counts a silent controller's seconds.
#include <QApplication>
#include <QLabel>
#include <QtTest>

#include "BevelPanel.h"
#include "ScriptedController.h"
#include "WindowRig.h"

using namespace ormik;
using testkit::ScriptedController;
using testkit::WindowRig;

namespace {

const QColor kGrey(128, 128, 128);

// The caption's colour as drawn: how many pixels inside the bevels are exactly `colour`.
int PixelsOf(BevelPanel& panel, const QColor& colour) {
  const QImage image = panel.grab().toImage();
  int count = 0;
  for (int y = 3; y < image.height() - 3; ++y) {
    for (int x = 3; x < image.width() - 3; ++x) {
      if (image.pixelColor(x, y) == colour) ++count;
    }
  }
  return count;
}

void Poll(WindowRig& rig, const ScriptedController& controller, int ticks) {
  for (int i = 0; i < ticks; ++i)
    testkit::TickAndAnswer(rig.console, rig.port, rig.clock, controller);
}

}  // namespace

class TstValueQuality : public QObject {
  Q_OBJECT

 private slots:
  void greyUntilReadAndAfterSilence_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("startText");
    QTest::newRow("current weight") << "WeightWPanel"
                                    << "0.000";
    QTest::newRow("sum") << "WeightSPanel"
                         << "0.000";
    QTest::newRow("total") << "WeightSsPanel"
                           << "000";
    QTest::newRow("Остаток") << "WghtParamMinPanel"
                             << "1.50";
    QTest::newRow("Доза") << "WghtParamDozaPanel"
                          << "10.00";
    QTest::newRow("Предел") << "WghtParamMaxPanel"
                            << "500";
    QTest::newRow("auxiliary line") << "InfPanel"
                                    << "00000000";
  }

  void greyUntilReadAndAfterSilence() {
    QFETCH(QString, name);
    QFETCH(QString, startText);
    WindowRig rig;
    rig.window.show();
    BevelPanel* panel = rig.panel(name);
    const QRect place = panel->geometry();
    const QColor normalText = panel->palette().color(QPalette::WindowText);
    const QColor background = panel->background();

    // Before the first read: the form's start text, in grey.
    QCOMPARE(panel->caption(), startText);
    QVERIFY(panel->textGreyed());
    QCOMPARE(panel->shownTextColour(), kGrey);
    QVERIFY(PixelsOf(*panel, kGrey) > 0);
    QCOMPARE(PixelsOf(*panel, normalText), 0);

    ScriptedController controller;
    controller.max = "0000750";
    Poll(rig, controller, 10);
    QVERIFY(!panel->textGreyed());
    QCOMPARE(panel->shownTextColour(), normalText);
    // (Smoothed edges of black text may hold a pixel of grey: only the text colour counts.)
    QVERIFY(PixelsOf(*panel, normalText) > 0);
    const QString read = panel->caption();
    QVERIFY(read != startText);

    // The controller falls silent: at the time-out every value turns grey and stays.
    controller.silent = true;
    Poll(rig, controller, 52);
    QVERIFY(rig.console.LineLostSinceReply());
    QVERIFY(panel->textGreyed());
    QCOMPARE(panel->caption(), read);
    QVERIFY(PixelsOf(*panel, kGrey) > 0 || !panel->isVisible());
    QCOMPARE(PixelsOf(*panel, normalText), 0);

    controller.silent = false;
    Poll(rig, controller, 70);
    QVERIFY(!panel->textGreyed());
    // Nothing else moved or changed colour.
    QCOMPARE(panel->geometry(), place);
    QCOMPARE(panel->palette().color(QPalette::WindowText), normalText);
    QCOMPARE(panel->background(), background);
  }

  // Grey is only the text: dosing still colours the weight and sum panels aqua.
  void greyKeepsTheDosingColour() {
    WindowRig rig;
    ScriptedController controller;
    controller.weight = "012.345";
    Poll(rig, controller, 12);
    BevelPanel* weight = rig.panel(QStringLiteral("WeightWPanel"));
    QCOMPARE(weight->background(), QColor(0, 255, 255));
    rig.console.LineLost();
    QVERIFY(weight->textGreyed());
    QCOMPARE(weight->background(), QColor(0, 255, 255));
  }

  // The link panel says how long the controller has not answered, in front of the link's
  // state, within its fixed width.
  void silenceInTheLinkPanel() {
    WindowRig rig;
    rig.window.show();
    auto* panel0 = rig.widget<QLabel>(QStringLiteral("StatusPanel0"));
    const QRect place = panel0->geometry();
    rig.window.setLinkStatus(QStringLiteral("Порт /dev/ttyUSB0"));
    ScriptedController controller;
    Poll(rig, controller, 10);
    QCOMPARE(panel0->text(), QStringLiteral("Порт /dev/ttyUSB0"));
    controller.silent = true;
    Poll(rig, controller, 71);
    QCOMPARE(panel0->text(), QStringLiteral("Нет ответа 7 с · Порт /dev/ttyUSB0"));
    rig.window.setLinkStatus(QStringLiteral("Порт /dev/ttyUSB0: нет устройства"));
    QCOMPARE(panel0->text(), QStringLiteral("Нет ответа 7 с · Порт /dev/ttyUSB0: нет устройства"));
    controller.silent = false;
    Poll(rig, controller, 60);
    QCOMPARE(panel0->text(), QStringLiteral("Порт /dev/ttyUSB0: нет устройства"));
    QCOMPARE(panel0->geometry(), place);
  }
};

QTEST_MAIN(TstValueQuality)
#include "tst_valuequality.moc"

/*
 * Clicks and types on the operator window and checks both what the panels show and which frames
 * reach the port. Each test builds its own OperatorRig, usually runs StartUp(), acts on a widget
 * and then calls Step() or Steps(), which advance the console and let the scripted controller
 * answer. A click writes nothing by itself; frames appear only in the lists those steps return, so
 * the order of clicks and steps is part of what is tested. The tooltip is the one thing shared
 * between tests, since Qt keeps a single one for the application.
 */
#include <QLineEdit>
#include <QToolTip>
#include <QtTest>

#include "ScriptedController.h"
#include "WindowRig.h"

using namespace ormik;
using namespace ormik::testkit;

namespace {

// The real window bound to a console that talks to a scripted controller through a fake
// port, in simulated time.
struct OperatorRig : WindowRig {
  // Tests change its weight, total or silent flag between steps to choose how the following
  // requests are answered.
  ScriptedController controller;

  OperatorRig() {
    // Keyboard focus needs an active window. The warning puts the cause in the log when a later
    // check such as hasFocus() fails.
    if (!showAndActivate()) qWarning("the window did not become active");
  }

  BevelPanel* Panel(const char* name) { return panel(QLatin1String(name)); }
  QLineEdit* Edit() { return window.findChild<QLineEdit*>(QStringLiteral("WghtParamEdit")); }
  // QTest delivers the press and release before returning, so the effect of a click can be checked
  // on the next line.
  void Click(const char* name) { QTest::mouseClick(Panel(name), Qt::LeftButton); }
  // One tick gives one list, but not always one string: a parameter write sends its command and
  // its field in the same tick, so four steps in parameterWrite return five strings.
  QStringList Step() { return TickAndAnswer(console, port, clock, controller); }
  QStringList Steps(int count) {
    QStringList sent;
    for (int i = 0; i < count; ++i) sent << Step();
    return sent;
  }
  // Runs the start-up read cycle and one weight reading, so the comma places are known.
  void StartUp() {
    // The first six ticks send T0M, T0J, T0N, T0P, T0F and T0W, as infHeaderHidesLine checks;
    // after the seventh, an idle console sends T0W at each step.
    for (int i = 0; i < 7; ++i) Step();
  }
  bool Lowered(const char* name) { return Panel(name)->bevelOuter() == BevelPanel::Cut::Lowered; }
};

}  // namespace

class TestOperatorWidgets : public QObject {
  Q_OBJECT

 private slots:
  // Each command goes out between two weight requests; its panel is lowered when it is
  // sent and raised by the reply that confirms it.
  void commandFrames_data() {
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("confirmingWeight");
    QTest::newRow("Обнулить") << "WghtParamDesignedCleanPanel"
                              << "T0O"
                              << "000,000";
    // The separator in the weight carries the state: with a point the controller is dosing, with a
    // comma it is not. Start is therefore confirmed by 000.100, and the other rows use a comma.
    QTest::newRow("Пуск") << "WghtParamDesignedInPanel"
                          << "T0H"
                          << "000.100";
    QTest::newRow("Стоп") << "WghtParamDesignedOutPanel"
                          << "T0G"
                          << "000,000";
    QTest::newRow("Обнулить Итог") << "WghtParamDesignedCleanSsPanel"
                                   << "T0B"
                                   << "000,000";
  }
  void commandFrames() {
    QFETCH(QString, panel);
    QFETCH(QString, frame);
    QFETCH(QString, confirmingWeight);
    OperatorRig rig;
    const QByteArray name = panel.toLatin1();
    rig.StartUp();
    QCOMPARE(rig.Step(), QStringList{"T0W"});
    rig.Click(name.constData());
    QVERIFY(!rig.Lowered(name.constData()));
    QVERIFY(rig.port.writes.empty());
    // Stop takes the very next tick. The other commands let one more weight request go first and
    // follow on the tick after it.
    QCOMPARE(rig.Step(), QStringList{frame == "T0G" ? "T0G" : "T0W"});
    // The command goes out at the next tick with no reply awaited: its panel goes down.
    rig.controller.silent = true;
    // With the controller silent no reply can raise the panel again before the lowered state is
    // checked.
    QCOMPARE(rig.Step(), QStringList{frame});
    QVERIFY(rig.Lowered(name.constData()));
    // Zero-total is confirmed by the total it makes the console read.
    rig.controller.silent = false;
    rig.controller.weight = confirmingWeight.toStdString();
    rig.controller.total = "0000000000";
    // Zero-total gets four ticks instead of two because its confirmation needs the total to be
    // requested and answered as well.
    QStringList after = rig.Steps(frame == "T0B" ? 4 : 2);
    QVERIFY2(!rig.Lowered(name.constData()), qPrintable(after.join(' ')));
    // A command must not be sent a second time once confirmed. Stop is exempt because it goes out
    // on more than one tick, as the next test shows.
    QVERIFY(!after.contains(frame) || frame == "T0G");
  }

  void stopReplacesTheNextWeightRequest() {
    OperatorRig rig;
    rig.StartUp();
    rig.Step();
    rig.Click("WghtParamDesignedInPanel");
    rig.Click("WghtParamDesignedOutPanel");
    // Both clicks come before a tick, so Stop displaces the pending Start and no T0H appears. Stop
    // itself is sent on two ticks before weight requests resume.
    QCOMPARE(rig.Steps(3), QStringList({"T0G", "T0G", "T0W"}));
  }

  void zeroRefusedWhileDosing_data() {
    QTest::addColumn<QString>("panel");
    QTest::newRow("Обнулить") << "WghtParamDesignedCleanPanel";
    QTest::newRow("Обнулить Итог") << "WghtParamDesignedCleanSsPanel";
  }
  void zeroRefusedWhileDosing() {
    QFETCH(QString, panel);
    OperatorRig rig;
    // Set before StartUp() so that the start-up weight reading already puts the console in the
    // dosing state; the click must find DozaRun at 1.
    rig.controller.weight = "005.000";
    rig.StartUp();
    QCOMPARE(int(rig.console.DozaRun), 1);
    rig.Click(panel.toLatin1().constData());
    // An accepted command would go out on the second tick, so twelve ticks leave ample room for a
    // delayed one to show up.
    const QStringList sent = rig.Steps(12);
    QVERIFY2(!sent.contains("T0O") && !sent.contains("T0B"), qPrintable(sent.join(' ')));
  }

  // A zero taken by the scheduler, then Стоп before it goes out: both are sent, in order.
  void stopAfterTakenZeroIsNotLost() {
    OperatorRig rig;
    rig.StartUp();
    rig.Click("WghtParamDesignedCleanPanel");
    // This tick is what separates the case from stopReplacesTheNextWeightRequest: the zero has
    // been taken but not yet sent, so Stop has to queue behind it instead of replacing it.
    QCOMPARE(rig.Step(), QStringList{"T0W"});
    rig.Click("WghtParamDesignedOutPanel");
    QCOMPARE(rig.Steps(3), QStringList({"T0O", "T0G", "T0W"}));
  }

  void weightHeaderRereads() {
    OperatorRig rig;
    rig.StartUp();
    rig.Click("WeightHeadPanel");
    // Unlike the command panels, the header goes down at the click itself. It comes up again once
    // the T0J that starts the re-read has been answered.
    QVERIFY(rig.Lowered("WeightHeadPanel"));
    QCOMPARE(rig.Steps(2), QStringList({"T0W", "T0J"}));
    QVERIFY(!rig.Lowered("WeightHeadPanel"));
  }

  void infHeaderHidesLine() {
    OperatorRig rig;
    auto* inf = rig.window.findChild<QWidget*>(QStringLiteral("InfPanel"));
    QVERIFY(inf->isVisible());
    rig.Click("InfHeadPanel");
    QVERIFY(!inf->isVisible());
    // StartUp() is left out on purpose: these six ticks are the start-up cycle, and they show that
    // hiding the line takes no request out of it.
    QCOMPARE(rig.Steps(6), QStringList({"T0M", "T0J", "T0N", "T0P", "T0F", "T0W"}));
    rig.Click("InfHeadPanel");
    QVERIFY(inf->isVisible());
  }

  // Остаток typed as 1.5 and Enter: the write, its field, the panel, then a fresh read. The
  // point places the decimals at the panel's comma.
  void parameterWrite() {
    OperatorRig rig;
    rig.StartUp();
    QCOMPARE(rig.console.DecScale, 1000);
    rig.Click("WghtParamDesignedMinPanel");
    QLineEdit* edit = rig.Edit();
    QVERIFY(edit->isVisible());
    QVERIFY(edit->hasFocus());
    // One edit box serves all the parameters and is moved to the row of the clicked name: 17 for
    // this one, 61 for the limit in limitClamped.
    QCOMPARE(edit->y(), 17);
    QTest::keyClicks(edit, "1.5");
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(!edit->isVisible());
    // The field has five digits, two of them decimals, so 1.5 becomes 150 hundredths, is shown as
    // 001,50 and is sent as 00150 padded with spaces to ten characters. The caption changes at
    // Enter, before anything is sent.
    QCOMPARE(rig.Panel("WghtParamMinPanel")->caption(), QString("001,50"));
    const QStringList sent = rig.Steps(4);
    QCOMPARE(sent, QStringList({"T0W", "T0K", "00150     ", "T0J", "T0N"}));
  }

  void limitClamped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::newRow("above 65500") << "99999"
                                 << "65500";
    // Leading zeros do not count towards the five digits: 0070000 is taken as 70000 and then
    // lowered to 65500. Without them a sixth digit is refused, as 123456 is in
    // tooManyDigitsRefused.
    QTest::newRow("zeros in front") << "0070000"
                                    << "65500";
  }
  void limitClamped() {
    QFETCH(QString, typed);
    QFETCH(QString, field);
    OperatorRig rig;
    rig.StartUp();
    rig.Click("WghtParamDesignedMaxPanel");
    QCOMPARE(rig.Edit()->y(), 61);
    QTest::keyClicks(rig.Edit(), typed);
    // This is the keypad's Enter; the other tests use Key_Return, and both must accept the entry.
    QTest::keyClick(rig.Edit(), Qt::Key_Enter);
    QCOMPARE(rig.Panel("WghtParamMaxPanel")->caption(), field);
    QCOMPARE(rig.Steps(2), QStringList({"T0W", "T0I", field + "     "}));
  }

  // Digits that do not fit the field are refused, not cut, and so is a decimal the field has
  // no place for: the text stays as typed, the edit stays open and its tooltip, the field's
  // form, shows at the box.
  void tooManyDigitsRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("form");
    QTest::newRow("Доза 1000000") << "WghtParamDesignedDozaPanel"
                                  << "1000000"
                                  << "5 цифр: ddd,dd";
    // Here the number of decimals is at fault: 100,005 has three and the field has two. The limit
    // has none, so 1,5 is refused there too.
    QTest::newRow("Доза 100,005") << "WghtParamDesignedDozaPanel"
                                  << "100,005"
                                  << "5 цифр: ddd,dd";
    QTest::newRow("Предел 1,5") << "WghtParamDesignedMaxPanel"
                                << "1,5"
                                << "5 цифр: ddddd";
    QTest::newRow("Предел 123456") << "WghtParamDesignedMaxPanel"
                                   << "123456"
                                   << "5 цифр: ddddd";
  }
  void tooManyDigitsRefused() {
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, form);
    OperatorRig rig;
    rig.StartUp();
    rig.Click(name.toLatin1().constData());
    QCOMPARE(rig.Edit()->toolTip(), form);
    QTest::keyClicks(rig.Edit(), typed);
    QTest::keyClick(rig.Edit(), Qt::Key_Return);
    QVERIFY(rig.Edit()->isVisible());
    QCOMPARE(rig.Edit()->text(), typed);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), form);
    // Only weight requests follow, so the refused entry was not sent in a shortened form either.
    QCOMPARE(rig.Steps(2), QStringList({"T0W", "T0W"}));
    // The tooltip belongs to the application and would outlive this rig, so it is hidden before
    // the next row looks at it.
    QToolTip::hideText();
  }

  // A click refused while dosing says why at the clicked panel, and the form is the same
  // once the tooltip has gone.
  void refusedClickSaysWhy_data() {
    QTest::addColumn<QString>("panel");
    QTest::newRow("Обнулить") << "WghtParamDesignedCleanPanel";
    QTest::newRow("Обнулить Итог") << "WghtParamDesignedCleanSsPanel";
    QTest::newRow("Остаток") << "WghtParamDesignedMinPanel";
    QTest::newRow("Доза") << "WghtParamDesignedDozaPanel";
    QTest::newRow("Предел") << "WghtParamDesignedMaxPanel";
  }
  void refusedClickSaysWhy() {
    QFETCH(QString, panel);
    OperatorRig rig;
    rig.controller.weight = "005.000";
    rig.StartUp();
    QCOMPARE(int(rig.console.DozaRun), 1);
    // A tooltip left by an earlier test would satisfy the visibility check below, so the test
    // starts from none.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    QWidget* form = rig.window.findChild<QWidget*>(QStringLiteral("Form"));
    QVERIFY(form);
    // The tooltip is a window of its own and not part of the grab. Comparing this image with a
    // later one shows whether the click left any mark on the form itself, such as a lowered panel.
    const QImage before = form->grab().toImage();
    rig.Click(panel.toLatin1().constData());
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Идёт дозирование: недоступно"));
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    QCOMPARE(form->grab().toImage(), before);
    QVERIFY(!rig.Edit()->isVisible());
    const QStringList sent = rig.Steps(12);
    QVERIFY2(!sent.contains("T0O") && !sent.contains("T0B"), qPrintable(sent.join(' ')));
  }

  void refusedCharacterKeepsEditOpen() {
    OperatorRig rig;
    rig.StartUp();
    rig.Click("WghtParamDesignedDozaPanel");
    QTest::keyClicks(rig.Edit(), "12a5");
    QTest::keyClick(rig.Edit(), Qt::Key_Return);
    QVERIFY(rig.Edit()->isVisible());
    // The letter is refused and the 5 typed after it does not get in either. Enter then leaves the
    // box open and writes nothing, although the remaining 12 would fit the field.
    QCOMPARE(rig.Edit()->text(), QString("12"));
    QCOMPARE(rig.Steps(2), QStringList({"T0W", "T0W"}));
    // Esc takes the entry back.
    QTest::keyClick(rig.Edit(), Qt::Key_Escape);
    QVERIFY(!rig.Edit()->isVisible());
    // The panel shows the value read from the controller again, not the abandoned 12.
    QCOMPARE(rig.Panel("WghtParamDozaPanel")->caption(), QString("   10,000"));
    QCOMPARE(rig.Steps(3), QStringList({"T0W", "T0W", "T0W"}));
  }

  // Esc and an empty Enter write nothing, whatever the panel shows.
  void escapeAndEmptyEnterSendNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::newRow("Остаток, Esc") << "WghtParamDesignedMinPanel"
                                  << "WghtParamMinPanel"
                                  << "777" << int(Qt::Key_Escape);
    QTest::newRow("Доза, Esc") << "WghtParamDesignedDozaPanel"
                               << "WghtParamDozaPanel"
                               << "" << int(Qt::Key_Escape);
    QTest::newRow("Предел, Esc") << "WghtParamDesignedMaxPanel"
                                 << "WghtParamMaxPanel"
                                 << "1" << int(Qt::Key_Escape);
    QTest::newRow("Остаток, empty Enter") << "WghtParamDesignedMinPanel"
                                          << "WghtParamMinPanel"
                                          << "" << int(Qt::Key_Return);
    QTest::newRow("Предел, empty Enter") << "WghtParamDesignedMaxPanel"
                                         << "WghtParamMaxPanel"
                                         << "" << int(Qt::Key_Return);
  }
  void escapeAndEmptyEnterSendNothing() {
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, typed);
    QFETCH(int, key);
    OperatorRig rig;
    rig.StartUp();
    const QString shown = rig.Panel(value.toLatin1().constData())->caption();
    rig.Click(name.toLatin1().constData());
    QTest::keyClicks(rig.Edit(), typed);
    QTest::keyClick(rig.Edit(), Qt::Key(key));
    // The two keys part here: Esc closes the box and brings the value panel back, while Enter on
    // an empty box keeps it open and asks for a value. Caption and requests must be unaffected in
    // both cases.
    if (key == Qt::Key_Escape) {
      QVERIFY(!rig.Edit()->isVisible());
      QVERIFY(rig.Panel(value.toLatin1().constData())->isVisible());
    } else {
      QVERIFY(rig.Edit()->isVisible());
      QTRY_VERIFY(QToolTip::isVisible());
      QCOMPARE(QToolTip::text(), QStringLiteral("Введите значение"));
      QToolTip::hideText();
    }
    QCOMPARE(rig.Panel(value.toLatin1().constData())->caption(), shown);
    QCOMPARE(rig.Steps(4), QStringList({"T0W", "T0W", "T0W", "T0W"}));
  }

  // What Enter would write shows at the box while typing, in a tooltip: the form under it
  // stays as it was to the pixel.
  void previewWhileTyping_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("preview");
    QTest::newRow("Остаток 1.5") << "WghtParamDesignedMinPanel"
                                 << "1.5"
                                 << "= 1,50 кг";
    // Without a separator the last two digits are the decimals, so 150 previews as 1,50, the same
    // as 1.5 with one. The limit has no decimals and its digits are shown unchanged.
    QTest::newRow("Доза 150") << "WghtParamDesignedDozaPanel"
                              << "150"
                              << "= 1,50 кг";
    QTest::newRow("Предел 12345") << "WghtParamDesignedMaxPanel"
                                  << "12345"
                                  << "= 12345";
  }
  void previewWhileTyping() {
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, preview);
    OperatorRig rig;
    rig.StartUp();
    rig.Click(name.toLatin1().constData());
    const QRect editBox = rig.Edit()->geometry();
    QTest::keyClicks(rig.Edit(), typed);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), preview);
    QCOMPARE(rig.Edit()->toolTip(), preview);
    QWidget* form = rig.window.findChild<QWidget*>(QStringLiteral("Form"));
    QVERIFY(form);
    const QImage withTip = form->grab().toImage();
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    QCOMPARE(form->grab().toImage(), withTip);
    // The box must not move or grow to make room for the preview.
    QCOMPARE(rig.Edit()->geometry(), editBox);
    // Typing writes nothing.
    QCOMPARE(rig.Steps(2), QStringList({"T0W", "T0W"}));
  }

  // While dosing the zeroing panels are drawn with greyed text; they look ready again when
  // dosing ends.
  void zeroingLooksUnavailableWhileDosing() {
    OperatorRig rig;
    rig.StartUp();
    const char* names[] = {"WghtParamDesignedCleanPanel", "WghtParamDesignedCleanSsPanel"};
    for (const char* name : names) QVERIFY(rig.Panel(name)->looksAvailable());
    const QImage ready = rig.Panel(names[0])->grab().toImage();
    rig.controller.weight = "005.000";
    // A single weight reading with a point is enough to enter the dosing state.
    rig.Step();
    QCOMPARE(int(rig.console.DozaRun), 1);
    for (const char* name : names) {
      QVERIFY(!rig.Panel(name)->looksAvailable());
      const QImage shown = rig.Panel(name)->grab().toImage();
      bool grey = false;
      for (int y = 0; y < shown.height() && !grey; ++y) {
        for (int x = 0; x < shown.width() && !grey; ++x) {
          // Both loops stop at the first match, so a later pixel cannot overwrite the result. The
          // comparison is exact: at least one pixel must have precisely the unavailable colour.
          grey = shown.pixelColor(x, y) == kUnavailableText;
        }
      }
      QVERIFY2(grey, name);
    }
    QVERIFY(rig.Panel(names[0])->grab().toImage() != ready);
    // Start and stop stay as they were.
    QVERIFY(rig.Panel("WghtParamDesignedInPanel")->looksAvailable());
    QVERIFY(rig.Panel("WghtParamDesignedOutPanel")->looksAvailable());
    rig.controller.weight = "005,000";
    // The comma in the weight ends dosing. Its end is checked after eight ticks, whereas its start
    // was checked after one.
    rig.Steps(8);
    QCOMPARE(int(rig.console.DozaRun), 0);
    for (const char* name : names) QVERIFY(rig.Panel(name)->looksAvailable());
  }

  void doubleClickAbandons() {
    OperatorRig rig;
    rig.StartUp();
    rig.Click("WghtParamDesignedMinPanel");
    QTest::keyClicks(rig.Edit(), "42");
    // A double click inside the box works like Esc: the 42 is dropped, the panel keeps the 1,500
    // read from the controller and no T0K goes out.
    QTest::mouseDClick(rig.Edit(), Qt::LeftButton);
    QVERIFY(!rig.Edit()->isVisible());
    QVERIFY(rig.Panel("WghtParamMinPanel")->isVisible());
    QCOMPARE(rig.Panel("WghtParamMinPanel")->caption(), QString("    1,500"));
    QCOMPARE(rig.Steps(3), QStringList({"T0W", "T0W", "T0W"}));
  }

  void nameClickIgnoredWhileDosing() {
    OperatorRig rig;
    rig.controller.weight = "005.000";
    rig.StartUp();
    rig.Click("WghtParamDesignedMinPanel");
    // The dosing state blocks the entry at the click on the name, before a value can be typed.
    QVERIFY(!rig.Edit()->isVisible());
  }
};

QTEST_MAIN(TestOperatorWidgets)
#include "tst_operatorwidgets.moc"

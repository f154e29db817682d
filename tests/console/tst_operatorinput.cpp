#include <QRegularExpression>
#include <QtTest>

#include "ScriptedController.h"

using namespace ormik;
using namespace ormik::testkit;
using fakes::ConsoleRig;
using fakes::FakeElement;

namespace {

struct ParamRow {
  void (TFrmMainWght::*open)();
  FakeElement ConsoleRig::*valuePanel;
  int top;
  int writeCode;
};

const ParamRow kRows[] = {
    {&TFrmMainWght::WghtParamDesignedMinPanelClick, &ConsoleRig::WghtParamMinPanel, 17, 7},
    {&TFrmMainWght::WghtParamDesignedDozaPanelClick, &ConsoleRig::WghtParamDozaPanel, 39, 8},
    {&TFrmMainWght::WghtParamDesignedMaxPanelClick, &ConsoleRig::WghtParamMaxPanel, 61, 9},
};

}  // namespace

class TestOperatorInput : public QObject {
  Q_OBJECT

 private slots:
  void commandPanels_data() {
    QTest::addColumn<int>("panel");
    QTest::addColumn<bool>("dosing");
    QTest::addColumn<int>("pendCmd");
    QTest::addColumn<int>("stopReq");
    QTest::newRow("zero") << 0 << false << 12 << 0;
    QTest::newRow("zero while dosing") << 0 << true << 0 << 0;
    QTest::newRow("zero total") << 1 << false << 13 << 0;
    QTest::newRow("zero total while dosing") << 1 << true << 0 << 0;
    QTest::newRow("start") << 2 << false << 11 << 0;
    QTest::newRow("start while dosing") << 2 << true << 11 << 0;
    QTest::newRow("stop") << 3 << false << 10 << 1;
    QTest::newRow("stop while dosing") << 3 << true << 10 << 1;
  }
  void commandPanels() {
    QFETCH(int, panel);
    QFETCH(bool, dosing);
    QFETCH(int, pendCmd);
    QFETCH(int, stopReq);
    ConsoleRig rig;
    auto& c = *rig.console;
    const struct {
      void (TFrmMainWght::*click)();
      FakeElement& element;
    } panels[] = {
        {&TFrmMainWght::WghtParamDesignedCleanPanelClick, rig.WghtParamDesignedCleanPanel},
        {&TFrmMainWght::WghtParamDesignedCleanSsPanelClick, rig.WghtParamDesignedCleanSsPanel},
        {&TFrmMainWght::WghtParamDesignedInPanelClick, rig.WghtParamDesignedInPanel},
        {&TFrmMainWght::WghtParamDesignedOutPanelClick, rig.WghtParamDesignedOutPanel}};
    c.DozaRun = dosing ? 1 : 0;
    panels[panel].element.bevel = Bevel::Lowered;
    (c.*panels[panel].click)();
    QCOMPARE(panels[panel].element.bevel, Bevel::Raised);
    QCOMPARE(int(c.PendCmd), pendCmd);
    QCOMPARE(int(c.StopReq), stopReq);
    QVERIFY(rig.port.writes.empty());  // a click never talks to the controller itself
    const bool refused = dosing && panel < 2;
    QCOMPARE(panels[panel].element.passingHints,
             refused ? std::vector<std::string>{"Идёт дозирование: недоступно"}
                     : std::vector<std::string>{});
  }

  void laterClickReplacesQueuedCommand() {
    ConsoleRig rig;
    rig.console->WghtParamDesignedInPanelClick();
    rig.console->WghtParamDesignedCleanPanelClick();
    QCOMPARE(int(rig.console->PendCmd), int(CmdZero));
  }

  void weightHeaderAsksForRereadAfterCycle() {
    ConsoleRig rig;
    ScriptedController controller;
    TickAndAnswer(rig, controller);  // inside the start-up cycle
    rig.console->WeightHeadPanelClick();
    QCOMPARE(rig.WeightHeadPanel.bevel, Bevel::Lowered);
    QStringList sent;
    for (int i = 0; i < 7; ++i) sent << TickAndAnswer(rig, controller);
    // The flag waits for the cycle to end; the weight goes out and a new cycle starts.
    QCOMPARE(sent, QStringList({"T0J", "T0N", "T0P", "T0F", "T0D", "T0W", "T0J"}));
    QCOMPARE(rig.WeightHeadPanel.bevel, Bevel::Raised);
    QCOMPARE(int(rig.console->ReReadReq), 0);
  }

  void infHeaderToggles() {
    ConsoleRig rig;
    ScriptedController controller;
    rig.console->InfHeadPanelClick();
    QCOMPARE(int(rig.console->InfOn), 0);
    QVERIFY(!rig.InfPanel.visible);
    QCOMPARE(rig.InfHeadPanel.bevel, Bevel::Raised);
    QStringList sent;
    for (int i = 0; i < 6; ++i) sent << TickAndAnswer(rig, controller);
    QCOMPARE(sent, QStringList({"T0M", "T0J", "T0N", "T0P", "T0F", "T0W"}));
    rig.console->InfHeadPanelClick();
    QCOMPARE(int(rig.console->InfOn), 1);
    QVERIFY(rig.InfPanel.visible);
    QCOMPARE(rig.InfHeadPanel.bevel, Bevel::Lowered);
  }

  void openingTheEdit_data() {
    QTest::addColumn<int>("row");
    QTest::newRow("Остаток") << 0;
    QTest::newRow("Доза") << 1;
    QTest::newRow("Предел") << 2;
  }
  void openingTheEdit() {
    QFETCH(int, row);
    ConsoleRig rig;
    auto& c = *rig.console;
    // The edit was open on another row: that row's panel comes back.
    (c.*kRows[(row + 1) % 3].open)();
    (c.*kRows[row].open)();
    for (int other = 0; other < 3; ++other) {
      QCOMPARE((rig.*kRows[other].valuePanel).visible, other != row);
    }
    QVERIFY(rig.WghtParamEdit.visible);
    QCOMPARE(Q(rig.WghtParamEdit.caption), QString());
    QCOMPARE(rig.WghtParamEdit.top, kRows[row].top);
    QVERIFY(rig.WghtParamEdit.focusCount > 0);
    QCOMPARE(Q(c.EditBuf), Q((rig.*kRows[row].valuePanel).caption));
    QCOMPARE(int(c.ParamEdit), row + 1);
  }

  // Refused while dosing: nothing opens, and the clicked name says why.
  void noEditWhileDosing_data() {
    QTest::addColumn<int>("row");
    QTest::newRow("Остаток") << 0;
    QTest::newRow("Доза") << 1;
    QTest::newRow("Предел") << 2;
  }
  void noEditWhileDosing() {
    QFETCH(int, row);
    ConsoleRig rig;
    rig.console->DozaRun = 1;
    ((*rig.console).*kRows[row].open)();
    QVERIFY(!rig.WghtParamEdit.visible);
    QVERIFY((rig.*kRows[row].valuePanel).visible);
    QCOMPARE(int(rig.console->ParamEdit), 0);
    FakeElement* names[] = {&rig.WghtParamDesignedMinPanel, &rig.WghtParamDesignedDozaPanel,
                            &rig.WghtParamDesignedMaxPanel};
    for (int other = 0; other < 3; ++other) {
      QCOMPARE(names[other]->passingHints,
               other == row ? std::vector<std::string>{"Идёт дозирование: недоступно"}
                            : std::vector<std::string>{});
    }
    QVERIFY(rig.WghtParamEdit.passingHints.empty());
  }

  // What the operator types becomes the five-character field on the wire and the panel's
  // text, or is refused: digits that would not fit the field are never cut off.
  void entries_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("decScale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");  // "refused": the edit stays open, nothing queued
    QTest::addColumn<QString>("panel");
    QTest::newRow("Остаток 1.5") << 0 << 1000 << "1.5"
                                 << "00015"
                                 << "000,15";
    QTest::newRow("Доза 10") << 1 << 1000 << "10"
                             << "00010"
                             << "000,10";
    QTest::newRow("Остаток 150, two places") << 0 << 100 << "150"
                                             << "00150"
                                             << "00,150";
    QTest::newRow("comma at the end") << 0 << 100000 << "15"
                                      << "00015"
                                      << "00015,";
    QTest::newRow("no weight read yet") << 0 << 0 << "1,25"
                                        << "00125"
                                        << "00125";
    QTest::newRow("scale 10^6") << 1 << 1000000 << "7"
                                << "00007"
                                << "00007";
    QTest::newRow("spaces skipped") << 1 << 10 << " 1 2 "
                                    << "00012"
                                    << "0,0012";
    QTest::newRow("Предел 500") << 2 << 1000 << "500"
                                << "00500"
                                << "00500";
    QTest::newRow("Предел clamped") << 2 << 1000 << "70000"
                                    << "65500"
                                    << "65500";
    QTest::newRow("Предел 65500") << 2 << 1000 << "65500"
                                  << "65500"
                                  << "65500";
    QTest::newRow("seven digits") << 0 << 1000 << "1234567"
                                  << "refused"
                                  << "";
    QTest::newRow("Предел 100000") << 2 << 1000 << "100000"
                                   << "refused"
                                   << "";
    // The texts an operator types, for each parameter and two weight formats.
    const struct {
      const char* name;
      int row;
      int decScale;
      const char* typed;
      const char* field;
      const char* panel;
    } kTyped[] = {
        {"Остаток", 0, 1000, "100", "00100", "001,00"},
        {"Остаток", 0, 1000, "100,000", "refused", ""},
        {"Остаток", 0, 1000, "100.5", "01005", "010,05"},
        {"Остаток", 0, 1000, "0010000", "10000", "100,00"},
        {"Остаток", 0, 1000, "99999", "99999", "999,99"},
        {"Остаток", 0, 1000, "123456", "refused", ""},
        {"Остаток", 0, 1000, "", "00000", "000,00"},
        {"Остаток", 0, 1000, "abc", "refused", ""},
        {"Доза", 1, 1000, "100", "00100", "001,00"},
        {"Доза", 1, 1000, "100,000", "refused", ""},
        {"Доза", 1, 1000, "100.5", "01005", "010,05"},
        {"Доза", 1, 1000, "0010000", "10000", "100,00"},
        {"Доза", 1, 1000, "99999", "99999", "999,99"},
        {"Доза", 1, 1000, "123456", "refused", ""},
        {"Доза", 1, 1000, "", "00000", "000,00"},
        {"Доза", 1, 1000, "abc", "refused", ""},
        {"Доза", 1, 100, "100", "00100", "00,100"},
        {"Доза", 1, 100, "100,000", "refused", ""},
        {"Доза", 1, 100, "100.5", "01005", "01,005"},
        {"Доза", 1, 100, "0010000", "10000", "10,000"},
        {"Доза", 1, 100, "99999", "99999", "99,999"},
        {"Доза", 1, 100, "123456", "refused", ""},
        {"Доза", 1, 100, "", "00000", "00,000"},
        {"Доза", 1, 100, "abc", "refused", ""},
        {"Остаток", 0, 100, "100.5", "01005", "01,005"},
        {"Остаток", 0, 100, "100,000", "refused", ""},
        {"Предел", 2, 1000, "100", "00100", "00100"},
        {"Предел", 2, 1000, "100,000", "refused", ""},
        {"Предел", 2, 1000, "100.5", "01005", "01005"},
        {"Предел", 2, 1000, "0010000", "10000", "10000"},
        {"Предел", 2, 1000, "99999", "65500", "65500"},
        {"Предел", 2, 1000, "123456", "refused", ""},
        {"Предел", 2, 1000, "", "00000", "00000"},
        {"Предел", 2, 1000, "abc", "refused", ""},
        {"Предел", 2, 100, "100.5", "01005", "01005"},
        {"Предел", 2, 100, "123456", "refused", ""},
    };
    for (const auto& t : kTyped) {
      QTest::addRow("%s, scale %d, \"%s\"", t.name, t.decScale, t.typed)
          << t.row << t.decScale << QString::fromUtf8(t.typed) << QString::fromUtf8(t.field)
          << QString::fromUtf8(t.panel);
    }
  }
  void entries() {
    QFETCH(int, row);
    QFETCH(int, decScale);
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(QString, panel);
    ConsoleRig rig;
    auto& c = *rig.console;
    c.DecScale = decScale;
    const std::string shownBefore = (rig.*kRows[row].valuePanel).caption;
    (c.*kRows[row].open)();
    rig.WghtParamEdit.caption = typed.toStdString();
    c.WghtParamEditKeyUp(kKeyEnter);

    ScriptedController controller;
    if (field == "refused") {
      QVERIFY(rig.WghtParamEdit.visible);
      QVERIFY(!(rig.*kRows[row].valuePanel).visible);
      QCOMPARE(Q((rig.*kRows[row].valuePanel).caption), Q(shownBefore));
      QCOMPARE(int(c.PendCmd), 0);
      // Too many digits stay as typed for the operator to correct; a wrong character cuts
      // the text back to the digits before it.
      const bool wrongCharacter = typed.contains(QRegularExpression("[^0-9 .,]"));
      QCOMPARE(Q(rig.WghtParamEdit.caption), wrongCharacter ? QString() : typed);
      QCOMPARE(rig.WghtParamEdit.passingHints.size(), std::size_t{1});
      QCOMPARE(Q(rig.WghtParamEdit.passingHints[0]), Q(rig.WghtParamEdit.hint));
      RunStartUp(rig, controller);
      for (int i = 0; i < 3; ++i) {
        const QStringList sent = TickAndAnswer(rig, controller);
        QVERIFY2(sent == QStringList{"T0W"}, qPrintable(sent.join('|')));
      }
      return;
    }
    QVERIFY(!rig.WghtParamEdit.visible);
    QVERIFY(rig.WghtParamEdit.passingHints.empty());
    QVERIFY((rig.*kRows[row].valuePanel).visible);
    QCOMPARE(Q((rig.*kRows[row].valuePanel).caption), panel);
    QCOMPARE(Q(c.ParamText), field);
    QCOMPARE(int(c.PendCmd), kRows[row].writeCode);
    QCOMPARE(int(c.ParamEdit), row + 1);
    RunStartUp(rig, controller);
    QStringList sent;
    for (int i = 0; i < 3; ++i) sent << TickAndAnswer(rig, controller);
    const char letter = "KLI"[row];
    QVERIFY2(sent.indexOf(QStringLiteral("T0") + QLatin1Char(letter)) >= 0 &&
                 sent.value(sent.indexOf(QStringLiteral("T0") + QLatin1Char(letter)) + 1) ==
                     field + "     ",
             qPrintable(sent.join('|')));
  }

  // While the edit is open its tooltip shows the field's form, the comma where the value
  // panel will put it.
  void editHintShowsTheFieldsForm_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("decScale");
    QTest::addColumn<QString>("hint");
    QTest::newRow("Остаток, three places") << 0 << 1000 << "5 цифр: ddd,dd";
    QTest::newRow("Доза, two places") << 1 << 100 << "5 цифр: dd,ddd";
    QTest::newRow("Доза, no weight yet") << 1 << 0 << "5 цифр: ddddd";
    QTest::newRow("Предел, whole number") << 2 << 1000 << "5 цифр: ddddd";
  }
  void editHintShowsTheFieldsForm() {
    QFETCH(int, row);
    QFETCH(int, decScale);
    QFETCH(QString, hint);
    ConsoleRig rig;
    rig.console->DecScale = decScale;
    ((*rig.console).*kRows[row].open)();
    QCOMPARE(Q(rig.WghtParamEdit.hint), hint);
  }

  // A character that is no digit cuts the text back and keeps the edit open; Esc then
  // commits the digits gathered.
  void refusedCharacterThenEscape() {
    ConsoleRig rig;
    auto& c = *rig.console;
    c.DecScale = 1000;
    c.WghtParamDesignedMinPanelClick();
    rig.WghtParamEdit.caption = "12a4";
    c.WghtParamEditKeyUp(kKeyEnter);
    QCOMPARE(Q(rig.WghtParamEdit.caption), QString("12"));
    QVERIFY(rig.WghtParamEdit.visible);
    QCOMPARE(int(c.PendCmd), 0);
    c.WghtParamEditKeyUp(kKeyEscape);
    QVERIFY(!rig.WghtParamEdit.visible);
    QCOMPARE(Q(c.ParamText), QString("00012"));
    QCOMPARE(Q(rig.WghtParamMinPanel.caption), QString("000,12"));
    QCOMPARE(int(c.PendCmd), int(WriteMin));
  }

  // Esc puts the shown value back and writes it as shown: its digits, spaces, points and
  // commas skipped as Enter skips them.
  void escapeWritesShownValue_data() {
    QTest::addColumn<int>("param");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("panel");
    QTest::newRow("Остаток, start caption") << 1 << "1.50"
                                            << "00150"
                                            << "001,50";
    QTest::newRow("Остаток, value read") << 1 << "    1,500"
                                         << "01500"
                                         << "015,00";
    QTest::newRow("Доза, value read") << 2 << "   10,000"
                                      << "10000"
                                      << "100,00";
    QTest::newRow("Предел, start caption") << 3 << "500"
                                           << "00500"
                                           << "00500";
    QTest::newRow("Предел, a caption with a comma") << 3 << "1,5"
                                                    << "00015"
                                                    << "00015";
  }
  void escapeWritesShownValue() {
    QFETCH(int, param);
    QFETCH(QString, caption);
    QFETCH(QString, field);
    QFETCH(QString, panel);
    ConsoleRig rig;
    auto& c = *rig.console;
    c.DecScale = 1000;
    fakes::FakeElement* panels[] = {nullptr, &rig.WghtParamMinPanel, &rig.WghtParamDozaPanel,
                                    &rig.WghtParamMaxPanel};
    panels[param]->caption = caption.toStdString();
    if (param == 1) c.WghtParamDesignedMinPanelClick();
    if (param == 2) c.WghtParamDesignedDozaPanelClick();
    if (param == 3) c.WghtParamDesignedMaxPanelClick();
    rig.WghtParamEdit.caption = "999";
    c.WghtParamEditKeyUp(kKeyEscape);
    QVERIFY(!rig.WghtParamEdit.visible);
    QCOMPARE(Q(rig.WghtParamEdit.caption), caption);
    QCOMPARE(Q(c.ParamText), field);
    QCOMPARE(Q(panels[param]->caption), panel);
    QCOMPARE(int(c.PendCmd), int(WriteMin + param - 1));
    QVERIFY(rig.errors.messages.empty());

    ScriptedController controller;
    RunStartUp(rig, controller);
    QStringList sent;
    for (int i = 0; i < 3; ++i) sent << TickAndAnswer(rig, controller);
    QVERIFY2(sent.contains(field + "     "), qPrintable(sent.join('|')));
  }

  void otherKeysIgnored() {
    ConsoleRig rig;
    rig.console->WghtParamDesignedMinPanelClick();
    rig.WghtParamEdit.caption = "12";
    for (std::uint16_t key : {0, 9, 32, 48, 65, 113, 0x0D + 256})
      rig.console->WghtParamEditKeyUp(key);
    QVERIFY(rig.WghtParamEdit.visible);
    QCOMPARE(int(rig.console->PendCmd), 0);
  }

  void doubleClickAbandons() {
    ConsoleRig rig;
    auto& c = *rig.console;
    c.WeightHeadPanelClick();
    c.WghtParamDesignedDozaPanelClick();
    rig.WghtParamEdit.caption = "77";
    c.WghtParamEditDblClick();
    QVERIFY(!rig.WghtParamEdit.visible);
    QVERIFY(rig.WghtParamDozaPanel.visible);
    QCOMPARE(Q(rig.WghtParamDozaPanel.caption), QString("10.00"));
    QCOMPARE(int(c.PendCmd), 0);
    QCOMPARE(int(c.ReReadReq), 0);  // the pending re-read is cancelled
    QCOMPARE(rig.WeightHeadPanel.bevel, Bevel::Lowered);
  }

  // An edit opened before dosing began can still be committed and is written.
  void commitWhileDosing() {
    ConsoleRig rig;
    ScriptedController controller;
    RunStartUp(rig, controller);
    rig.console->WghtParamDesignedMinPanelClick();
    controller.weight = "001.000";
    TickAndAnswer(rig, controller);
    QCOMPARE(int(rig.console->DozaRun), 1);
    rig.WghtParamEdit.caption = "2";
    rig.console->WghtParamEditKeyUp(kKeyEnter);
    QStringList sent;
    for (int i = 0; i < 8; ++i) sent << TickAndAnswer(rig, controller);
    QVERIFY2(sent.contains("T0K"), qPrintable(sent.join(' ')));
    QCOMPARE(sent.value(sent.indexOf("T0K") + 1), QString("00002     "));
  }
};

QTEST_APPLESS_MAIN(TestOperatorInput)
#include "tst_operatorinput.moc"

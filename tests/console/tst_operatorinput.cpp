/*
 * Drives the operator side of the weighing console through a fake rig: panel clicks, the parameter
 * edit and the order's dose write. A click or an accepted entry leaves one code in PendCmd (an
 * entry also leaves its field in ParamText), and the tests then call TickAndAnswer, which lets a
 * scripted controller answer and returns the frames sent. Results are read from three places: the
 * console's own fields, the fake elements (caption, bevel, hints, visibility) and the recorded
 * events. DozaRun decides what is refused, and DecScale decides where the comma falls in a
 * five-digit field. Tests that count frames run the start-up cycle first where its requests would
 * otherwise mix with theirs.
 */
#include <QRegularExpression>
#include <QtTest>
#include <algorithm>

#include "ScriptedController.h"

using namespace ormik;
using namespace ormik::testkit;
using fakes::ConsoleRig;
using fakes::FakeElement;

namespace {

// Ties one editable parameter to the handler that opens its edit and to the panel that shows its
// value. Both are kept as member pointers, so the table can be constant while every test applies
// it to its own rig.
struct ParamRow {
  void (TFrmMainWght::*open)();
  FakeElement ConsoleRig::*valuePanel;
  // Where the shared edit has to stand when it is opened for this row; there is one edit for the
  // three parameters.
  int top;
  // The code expected in PendCmd once Enter has accepted an entry for this row.
  int writeCode;
};

// The order is relied on by index: Остаток 0, Доза 1, Предел 2. ParamEdit is the index plus one,
// "KLI"[row] picks the letter of the write request, and the name panels in noEditWhileDosing are
// listed the same way, so a row can't be moved here alone.
const ParamRow kRows[] = {
    {&TFrmMainWght::WghtParamDesignedMinPanelClick, &ConsoleRig::WghtParamMinPanel, 17, 7},
    {&TFrmMainWght::WghtParamDesignedDozaPanelClick, &ConsoleRig::WghtParamDozaPanel, 39, 8},
    {&TFrmMainWght::WghtParamDesignedMaxPanelClick, &ConsoleRig::WghtParamMaxPanel, 61, 9},
};

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the rows for the slot of
// the same name, which then runs once per row. Each test builds its own ConsoleRig, so no queued
// command or open edit passes from one to the next.
class TestOperatorInput : public QObject {
  Q_OBJECT

 private slots:
  // The panel column indexes the panels array in commandPanels. Dosing changes the result for the
  // two zeroing panels only: their code drops to 0, while start still queues 11 and stop still
  // queues 10.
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
    // Stop is the one command that also raises StopReq, and it does so whether or not dosing is
    // running.
    QTest::newRow("stop") << 3 << false << 10 << 1;
    QTest::newRow("stop while dosing") << 3 << true << 10 << 1;
  }
  // Checks the state a click leaves behind, before any tick has run. DozaRun is set directly, so
  // no controller is needed to bring dosing about.
  void commandPanels() {
    QFETCH(int, panel);
    QFETCH(bool, dosing);
    QFETCH(int, pendCmd);
    QFETCH(int, stopReq);
    ConsoleRig rig;
    auto& c = *rig.console;
    // Built inside the test because it holds references to this rig's elements. Its order has to
    // match the panel numbers in the data rows.
    const struct {
      void (TFrmMainWght::*click)();
      FakeElement& element;
    } panels[] = {
        {&TFrmMainWght::WghtParamDesignedCleanPanelClick, rig.WghtParamDesignedCleanPanel},
        {&TFrmMainWght::WghtParamDesignedCleanSsPanelClick, rig.WghtParamDesignedCleanSsPanel},
        {&TFrmMainWght::WghtParamDesignedInPanelClick, rig.WghtParamDesignedInPanel},
        {&TFrmMainWght::WghtParamDesignedOutPanelClick, rig.WghtParamDesignedOutPanel}};
    c.DozaRun = dosing ? 1 : 0;
    // Lowered first, so that Raised after the click shows the handler set the bevel. This holds
    // for a refused click too.
    panels[panel].element.bevel = Bevel::Lowered;
    (c.*panels[panel].click)();
    QCOMPARE(panels[panel].element.bevel, Bevel::Raised);
    QCOMPARE(int(c.PendCmd), pendCmd);
    QCOMPARE(int(c.StopReq), stopReq);
    QVERIFY(rig.port.writes.empty());  // a click never talks to the controller itself
    // Panels 0 and 1 are the zeroing ones. An accepted click must leave the hint list empty, so a
    // message shown without need fails the row as well.
    const bool refused = dosing && panel < 2;
    QCOMPARE(panels[panel].element.passingHints,
             refused ? std::vector<std::string>{"Идёт дозирование: недоступно"}
                     : std::vector<std::string>{});
  }

  // Zeroing asks first, with the count the panel shows; Нет queues nothing, sends nothing
  // and tells nobody, as no command was given.
  void zeroingAsksFirst_data() {
    QTest::addColumn<int>("panel");  // 0 Обнулить, 1 Обнулить Итог
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("frame");  // empty: nothing sent
    // Both questions carry the digits 12,345, so the word and the unit tell them apart: "итог"
    // with "т" for the total, "вес" with "кг" for the weight. The request differs too, T0B against
    // T0O.
    QTest::newRow("total, Да") << 1 << true << "Обнулить итог 12,345 т?"
                               << "T0B";
    QTest::newRow("total, Нет") << 1 << false << "Обнулить итог 12,345 т?"
                                << "";
    QTest::newRow("weight, Да") << 0 << true << "Обнулить вес 12,345 кг?"
                                << "T0O";
    QTest::newRow("weight, Нет") << 0 << false << "Обнулить вес 12,345 кг?"
                                 << "";
  }
  // Follows a zeroing click from question to event. Start-up and one more tick come first because
  // the question quotes a count, and that has to be read before it can be quoted.
  void zeroingAsksFirst() {
    QFETCH(int, panel);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QFETCH(QString, frame);
    ConsoleRig rig;
    fakes::FakeConfirmation confirmation;
    confirmation.answer = answer;
    rig.console->SetConfirmation(&confirmation);
    ScriptedController controller;
    controller.sum = "000123,450";
    RunStartUp(rig, controller);
    TickAndAnswer(rig, controller);  // the weight read after the start's cycle: 12,345
    // Drops the events raised by start-up, so that the count at the end covers only the click and
    // what follows it.
    rig.events.Take();
    FakeElement& element =
        panel == 0 ? rig.WghtParamDesignedCleanPanel : rig.WghtParamDesignedCleanSsPanel;
    panel == 0 ? rig.console->WghtParamDesignedCleanPanelClick()
               : rig.console->WghtParamDesignedCleanSsPanelClick();
    QCOMPARE(int(confirmation.questions.size()), 1);
    QCOMPARE(QString::fromStdString(confirmation.questions[0]), question);
    QCOMPARE(element.bevel, Bevel::Raised);
    // With Да the code waits in PendCmd as soon as the click returns; the ticks below are what
    // sends it. With Нет the slot stays at 0.
    QCOMPARE(int(rig.console->PendCmd), answer ? (panel == 0 ? 12 : 13) : 0);
    QStringList sent;
    for (int i = 0; i < 3; ++i) sent << TickAndAnswer(rig, controller);
    // Looks for either zeroing request, not just the expected one, so a Нет that sent the other
    // panel's request would also fail.
    const bool zeroSent = sent.contains("T0O") || sent.contains("T0B");
    QCOMPARE(zeroSent, !frame.isEmpty());
    if (!frame.isEmpty()) QVERIFY2(sent.contains(frame), qPrintable(sent.join('|')));
    int told = 0;
    for (const ConsoleEvent& e : rig.events.Take()) {
      // Refusals are counted along with sent commands. That is how the Нет rows prove that
      // declining is not reported as a refused click: told must be 0 there, and exactly 1 after
      // Да.
      const bool command =
          e.kind == ConsoleEventKind::CommandSent || e.kind == ConsoleEventKind::ClickRefused;
      told += command;
      if (command) QVERIFY(e.command == (panel == 0 ? Command::Zero : Command::ZeroTotal));
    }
    QCOMPARE(told, answer ? 1 : 0);
  }

  // While dosing nothing is asked: the click is refused at once. Dosing that begins while
  // the question is open refuses the Да too.
  void zeroingAskedNotWhileDosing() {
    // The two halves use different panels. The first refusal leaves its mark on the total's panel,
    // so the single hint checked at the end on the weight's panel can only come from the second
    // click.
    ConsoleRig rig;
    fakes::FakeConfirmation confirmation;
    rig.console->SetConfirmation(&confirmation);
    rig.console->DozaRun = 1;
    rig.console->WghtParamDesignedCleanSsPanelClick();
    QVERIFY(confirmation.questions.empty());
    QCOMPARE(int(rig.console->PendCmd), 0);

    rig.console->DozaRun = 0;
    // Runs while the question is open: DozaRun is 0 when the click starts and 1 when the answer
    // comes back. The handler therefore has to look at DozaRun again after the question; a check
    // made only before it would queue the command.
    confirmation.whileAsking = [&rig] { rig.console->DozaRun = 1; };
    rig.console->WghtParamDesignedCleanPanelClick();
    QCOMPARE(confirmation.questions.size(), std::size_t{1});
    QCOMPARE(int(rig.console->PendCmd), 0);
    QCOMPARE(rig.WghtParamDesignedCleanPanel.passingHints,
             std::vector<std::string>{"Идёт дозирование: недоступно"});
  }

  // The zeroing panels look unavailable while dosing; start and stop always look ready.
  void zeroingLooksUnavailableWhileDosing() {
    // Here dosing is brought about by the controller's answers and not by setting DozaRun, because
    // the look of the panels has to follow what is read from the line.
    ConsoleRig rig;
    ScriptedController controller;
    RunStartUp(rig, controller);
    QVERIFY(rig.WghtParamDesignedCleanPanel.looksAvailable);
    QVERIFY(rig.WghtParamDesignedCleanSsPanel.looksAvailable);
    // The separator carries the state: a weight with a point sets DozaRun, and the same number
    // with a comma lets it clear.
    controller.weight = "001.000";
    TickAndAnswer(rig, controller);
    QCOMPARE(int(rig.console->DozaRun), 1);
    QVERIFY(!rig.WghtParamDesignedCleanPanel.looksAvailable);
    QVERIFY(!rig.WghtParamDesignedCleanSsPanel.looksAvailable);
    QVERIFY(rig.WghtParamDesignedInPanel.looksAvailable);
    QVERIFY(rig.WghtParamDesignedOutPanel.looksAvailable);
    controller.weight = "001,000";
    // One tick was enough to see dosing begin, but its end is given up to eight ticks before
    // DozaRun must be 0.
    for (int i = 0; i < 8; ++i) TickAndAnswer(rig, controller);
    QCOMPARE(int(rig.console->DozaRun), 0);
    QVERIFY(rig.WghtParamDesignedCleanPanel.looksAvailable);
    QVERIFY(rig.WghtParamDesignedCleanSsPanel.looksAvailable);
  }

  // A parameter write tells its observers the numbers: the value written with the field's
  // places and the one shown before.
  void paramWriteToldAsNumbers_data() {
    // "150" has no separator, so its digits fill the field from the right: 00150 with two places
    // is 1.5. Предел has no places, so 12345 stays a whole number.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("before");
    QTest::newRow("Доза 0,5") << 1 << "0,5" << 2 << 0.5 << 10.0;
    QTest::newRow("Остаток 150") << 0 << "150" << 2 << 1.5 << 1.5;
    QTest::newRow("Предел 12345") << 2 << "12345" << 0 << 12345.0 << 500.0;
  }
  void paramWriteToldAsNumbers() {
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(int, decimals);
    QFETCH(double, value);
    QFETCH(double, before);
    ConsoleRig rig;
    ScriptedController controller;
    RunStartUp(rig, controller);
    TickAndAnswer(rig, controller);  // a weight read: the comma's place is known
    // DecScale is ten to the number of digits before the comma. 1000 means three of the five
    // digits stand before it, which leaves the two decimals expected for Остаток and Доза.
    QCOMPARE(rig.console->DecScale, 1000);
    rig.events.Take();
    ((*rig.console).*kRows[row].open)();
    rig.WghtParamEdit.caption = typed.toStdString();
    rig.console->WghtParamEditKeyUp(kKeyEnter);
    for (int i = 0; i < 3; ++i) TickAndAnswer(rig, controller);
    const auto events = rig.events.Take();
    // Other events may be raised during the three ticks, so the write is searched for by kind and
    // not taken by position.
    const auto sent = std::find_if(events.begin(), events.end(), [](const ConsoleEvent& e) {
      return e.kind == ConsoleEventKind::ParamWriteSent;
    });
    QVERIFY(sent != events.end());
    QCOMPARE(sent->decimals, decimals);
    QCOMPARE(sent->value, value);
    QVERIFY(sent->valueBefore.has_value());
    QCOMPARE(*sent->valueBefore, before);
  }

  // Before any weight the comma's place is unknown: the write carries its field alone.
  void paramWriteWithoutCommaPlaceHasNoNumbers() {
    // No tick runs here, since a weight answer would make the comma's place known. The test sets
    // the state of a write in progress by hand and calls InData directly.
    ConsoleRig rig;
    rig.console->WghtParamDesignedDozaPanelClick();
    rig.WghtParamEdit.caption = "5";
    rig.console->WghtParamEditKeyUp(kKeyEnter);
    rig.console->ReadCycleOn = 0;
    rig.console->ReqCode = WriteDoza;
    // InData reports the text taken for the request under way, which is kept apart from ParamText;
    // without this copy the event would not carry the typed field.
    rig.console->TakenParamText = rig.console->ParamText;
    rig.console->InData();
    const auto events = rig.events.Take();
    // Events are taken for the first time here, so a size of one also shows that opening the edit
    // and pressing Enter raised none.
    QCOMPARE(events.size(), std::size_t{1});
    QCOMPARE(events[0].kind, ConsoleEventKind::ParamWriteSent);
    QVERIFY(events[0].param == Param::Dose);
    QCOMPARE(Q(events[0].text), QString("00005"));
    // -1 marks that the number of places is unknown, as distinct from 0, which Предел uses for a
    // whole number.
    QCOMPARE(events[0].decimals, -1);
  }

  // Доза written for an order goes out as an entry's would: the field on the line, told as
  // a write with its numbers, the panel unconfirmed until read back. Not taken while
  // dosing, while the operator's entry is open, or while a click waits to go out.
  void doseWrittenForAnOrder() {
    // After the accepted write, each refusal is set up alone and cleared before the next, so every
    // DoseWrite result has one possible cause. The last call succeeds again, which shows that no
    // refusal left anything behind.
    ConsoleRig rig;
    ScriptedController controller;
    RunStartUp(rig, controller);
    TickAndAnswer(rig, controller);  // a weight read: two places in Доза
    rig.events.Take();
    QCOMPARE(rig.console->WriteDoseField("01200"), TFrmMainWght::DoseWrite::Taken);
    QCOMPARE(QString::fromStdString(rig.WghtParamDozaPanel.caption),
             QStringLiteral("012,00"));  // as an entry shows it
    // The panel shows the new text at once, but until the controller's own value is read back it
    // does not count as confirmed.
    QVERIFY(!rig.console->Confirmed(ShownValue::Dose));
    QStringList sent;
    for (int i = 0; i < 3; ++i) sent << TickAndAnswer(rig, controller);
    // The request and its field go out as separate pieces.
    QVERIFY2(sent.join(QString()).contains(QStringLiteral("T0L01200")), qPrintable(sent.join(' ')));
    const auto events = rig.events.Take();
    const auto told = std::find_if(events.begin(), events.end(), [](const ConsoleEvent& e) {
      return e.kind == ConsoleEventKind::ParamWriteSent;
    });
    QVERIFY(told != events.end());
    QVERIFY(told->param == Param::Dose);
    // 01200 with two places is 12.0. The value before is the 10.0 shown when the write was taken,
    // not the 012,00 the panel shows by now.
    QCOMPARE(told->value, 12.0);
    QCOMPARE(*told->valueBefore, 10.0);

    rig.console->WghtParamDesignedInPanelClick();
    QCOMPARE(rig.console->WriteDoseField("01300"), TFrmMainWght::DoseWrite::Busy);
    // Waits until the queued start has left PendCmd, or the next call would answer Busy and not
    // EntryOpen. The limit of eight keeps a command that never goes out from hanging the test.
    for (int i = 0; i < 8 && rig.console->PendCmd != 0; ++i) TickAndAnswer(rig, controller);
    QCOMPARE(int(rig.console->PendCmd), 0);  // Пуск went out
    rig.console->WghtParamDesignedMinPanelClick();
    QCOMPARE(rig.console->WriteDoseField("01300"), TFrmMainWght::DoseWrite::EntryOpen);
    // Closes the entry; while it stayed open the Dosing case below could not be told from
    // EntryOpen.
    rig.console->WghtParamEditKeyUp(kKeyEscape);
    rig.console->DozaRun = 1;
    QCOMPARE(rig.console->WriteDoseField("01300"), TFrmMainWght::DoseWrite::Dosing);
    rig.console->DozaRun = 0;
    QCOMPARE(rig.console->WriteDoseField("01300"), TFrmMainWght::DoseWrite::Taken);
  }

  // PendCmd holds a single code, not a list: the zero click overwrites the waiting start, which is
  // then never sent.
  void laterClickReplacesQueuedCommand() {
    ConsoleRig rig;
    rig.console->WghtParamDesignedInPanelClick();
    rig.console->WghtParamDesignedCleanPanelClick();
    QCOMPARE(int(rig.console->PendCmd), int(CmdZero));
  }

  // The first tick uses up T0M, the request a new console starts with. The click thus falls in the
  // middle of the cycle, and the rest of it must run unchanged before the re-read is served.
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
    // The header stays lowered for as long as the request waits. It comes up, and ReReadReq
    // clears, when the new cycle begins with T0J.
    QCOMPARE(rig.WeightHeadPanel.bevel, Bevel::Raised);
    QCOMPARE(int(rig.console->ReReadReq), 0);
  }

  // The panel starts switched on, so the first click hides it. With InfOn at 0 the cycle leaves
  // out T0D and goes from T0F straight to the weight, as a comparison with the weight header test
  // shows.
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
  // The neighbouring row is opened first, wrapping from Предел back to Остаток. The edit stands in
  // for a value panel, so exactly one of the three may be hidden at the end.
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
    // The text of the hidden panel is kept in EditBuf, while the edit itself opens empty for the
    // new value.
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
    // These are the name panels that are clicked, not the value panels in kRows. The refusal is
    // shown on the clicked one alone.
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
    // decScale is ten to the number of digits before the comma, so for 00150 a scale of 1000 gives
    // 001,50 and 100 gives 00,150. At 100000 the comma follows the last digit. At 0, at 1000000,
    // and for Предел, the panel shows the bare field.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("decScale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");  // "refused": the edit stays open, nothing queued
    QTest::addColumn<QString>("panel");
    QTest::newRow("Остаток 1.5") << 0 << 1000 << "1.5"
                                 << "00150"
                                 << "001,50";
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
    // Two limits apply in turn. 70000 fits five digits and is lowered to 65500, but 100000 has six
    // digits and is refused before any clamping.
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
        {"Остаток", 0, 1000, "100,000", "10000", "100,00"},
        {"Остаток", 0, 1000, "100.5", "10050", "100,50"},
        {"Остаток", 0, 1000, "0010000", "10000", "100,00"},
        {"Остаток", 0, 1000, "99999", "99999", "999,99"},
        {"Остаток", 0, 1000, "123456", "refused", ""},
        {"Остаток", 0, 1000, "", "refused", ""},
        {"Остаток", 0, 1000, "abc", "refused", ""},
        {"Доза", 1, 1000, "100", "00100", "001,00"},
        {"Доза", 1, 1000, "100,000", "10000", "100,00"},
        {"Доза", 1, 1000, "100.5", "10050", "100,50"},
        {"Доза", 1, 1000, "0010000", "10000", "100,00"},
        {"Доза", 1, 1000, "99999", "99999", "999,99"},
        {"Доза", 1, 1000, "123456", "refused", ""},
        {"Доза", 1, 1000, "", "refused", ""},
        {"Доза", 1, 1000, "abc", "refused", ""},
        {"Доза", 1, 100, "100", "00100", "00,100"},
        {"Доза", 1, 100, "100,000", "refused", ""},
        {"Доза", 1, 100, "100.5", "refused", ""},
        {"Доза", 1, 100, "0010000", "10000", "10,000"},
        {"Доза", 1, 100, "99999", "99999", "99,999"},
        {"Доза", 1, 100, "123456", "refused", ""},
        {"Доза", 1, 100, "", "refused", ""},
        {"Доза", 1, 100, "abc", "refused", ""},
        {"Остаток", 0, 100, "100.5", "refused", ""},
        {"Остаток", 0, 100, "100,000", "refused", ""},
        {"Предел", 2, 1000, "100", "00100", "00100"},
        {"Предел", 2, 1000, "100,000", "00100", "00100"},
        {"Предел", 2, 1000, "100.5", "refused", ""},
        {"Предел", 2, 1000, "0010000", "10000", "10000"},
        {"Предел", 2, 1000, "99999", "65500", "65500"},
        {"Предел", 2, 1000, "123456", "refused", ""},
        {"Предел", 2, 1000, "", "refused", ""},
        {"Предел", 2, 1000, "abc", "refused", ""},
        {"Предел", 2, 100, "100.5", "refused", ""},
        {"Предел", 2, 100, "123456", "refused", ""},
        // A typed point or comma places the decimals at the panel's comma.
        {"Остаток", 0, 1000, "1.5", "00150", "001,50"},
        {"Доза", 1, 1000, "100,5", "10050", "100,50"},
        {"Доза", 1, 1000, "100,005", "refused", ""},
        {"Доза", 1, 1000, ",5", "00050", "000,50"},
        {"Доза", 1, 1000, "7,", "00700", "007,00"},
        {"Доза", 1, 1000, "1 000,5", "refused", ""},
        {"Доза", 1, 1000, "12a4", "refused", ""},
        {"Доза", 1, 100, "1,5", "01500", "01,500"},
        {"Доза", 1, 100, "1,2345", "refused", ""},
        {"Доза", 1, 100, "1,2340", "01234", "01,234"},
        {"Доза", 1, 10, "1,25", "12500", "1,2500"},
        {"Доза", 1, 10, "12,5", "refused", ""},
        {"Предел", 2, 1000, "12345,0", "12345", "12345"},
        {"Предел", 2, 1000, "1,5", "refused", ""},
        {"Предел", 2, 0, "1,5", "refused", ""},
        {"Предел", 2, 0, "500,", "00500", "00500"},
        // No weight read yet: the comma's place is not known and separators are passed over.
        {"Доза", 1, 0, "100,5", "01005", "01005"},
        {"Остаток", 0, 0, ",", "refused", ""},
    };
    // The row name is made from the inputs, so a failed row shows its scale and typed text without
    // a search in the table.
    for (const auto& t : kTyped) {
      QTest::addRow("%s, scale %d, \"%s\"", t.name, t.decScale, t.typed)
          << t.row << t.decScale << QString::fromUtf8(t.typed) << QString::fromUtf8(t.field)
          << QString::fromUtf8(t.panel);
    }
  }
  // Each row ends in one of two ways. A refused entry must leave the edit open and the line free
  // of writes; an accepted one must close it, show the panel text and send the field. DecScale is
  // set directly, so formats can be tried without a matching weight answer.
  void entries() {
    QFETCH(int, row);
    QFETCH(int, decScale);
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(QString, panel);
    ConsoleRig rig;
    auto& c = *rig.console;
    c.DecScale = decScale;
    // Taken before the edit opens, to show that a refusal leaves the hidden panel's caption alone.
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
      // the text back to what came before it, spaces left out.
      const qsizetype wrongAt = typed.indexOf(QRegularExpression("[^0-9 .,]"));
      QCOMPARE(Q(rig.WghtParamEdit.caption),
               wrongAt < 0 ? typed : typed.left(wrongAt).remove(QLatin1Char(' ')));
      // An entry without a digit asks for a value; any other refusal shows the field's form.
      const bool noDigit = wrongAt < 0 && !typed.contains(QRegularExpression("[0-9]"));
      QCOMPARE(rig.WghtParamEdit.passingHints.size(), std::size_t{1});
      QCOMPARE(Q(rig.WghtParamEdit.passingHints[0]),
               noDigit ? QStringLiteral("Введите значение") : Q(rig.WghtParamEdit.hint));
      // Once the start-up cycle is over an idle console asks only for the weight, so three ticks
      // of nothing but T0W show that no write was queued.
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
    // ParamEdit keeps the row's number after the edit has closed, so a non-zero value here doesn't
    // mean that an edit is open.
    QCOMPARE(int(c.ParamEdit), row + 1);
    // The write was queued before start-up and has to outlast that whole cycle; it goes out in the
    // ticks after it.
    RunStartUp(rig, controller);
    QStringList sent;
    for (int i = 0; i < 3; ++i) sent << TickAndAnswer(rig, controller);
    const char letter = "KLI"[row];
    // The field follows its request as a separate piece, filled with five spaces to ten
    // characters. The test for >= 0 matters: a missing request gives -1, and adding one would then
    // compare the first piece sent. value() returns an empty string past the end, so a missing
    // field fails the check without a crash.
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
    // Has to be set before the edit opens, as the form is expected to be in the hint right after
    // the click.
    rig.console->DecScale = decScale;
    ((*rig.console).*kRows[row].open)();
    QCOMPARE(Q(rig.WghtParamEdit.hint), hint);
  }

  // A character that is no digit cuts the text back and keeps the edit open; Esc then
  // takes the entry back: nothing is queued and the panel shows what it showed.
  void refusedCharacterThenEscape() {
    // Esc has to work from the state a refusal leaves, with the text already cut to "12". The
    // panel gets its starting caption back, neither the typed digits nor the shortened ones.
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
    QVERIFY(rig.WghtParamMinPanel.visible);
    QCOMPARE(Q(rig.WghtParamMinPanel.caption), QString("1.50"));
    QCOMPARE(int(c.PendCmd), 0);
  }

  // Esc cancels, as the double click does: the value panel comes back as it was, nothing is
  // queued, nothing is written, and a re-read not yet served is cancelled with it. A panel
  // showing a value read from the controller used to be written back with its comma lost
  // (1,500 became 15,00).
  void escapeCancels_data() {
    // Counted from 1 here, as ParamEdit is, so the test uses kRows[param - 1] and a null first
    // entry in its panels array. The captions include leading spaces and a comma because they must
    // come back character for character.
    QTest::addColumn<int>("param");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("typed");
    QTest::newRow("Остаток, start caption") << 1 << "1.50"
                                            << "999";
    QTest::newRow("Остаток, value read") << 1 << "    1,500"
                                         << "";
    QTest::newRow("Доза, value read") << 2 << "  100,000"
                                      << "5";
    QTest::newRow("Предел, start caption") << 3 << "500"
                                           << "12345";
    QTest::newRow("Предел, a caption with a comma") << 3 << "1,5"
                                                    << "";
  }
  void escapeCancels() {
    QFETCH(int, param);
    QFETCH(QString, caption);
    QFETCH(QString, typed);
    ConsoleRig rig;
    ScriptedController controller;
    RunStartUp(rig, controller);
    auto& c = *rig.console;
    fakes::FakeElement* panels[] = {nullptr, &rig.WghtParamMinPanel, &rig.WghtParamDozaPanel,
                                    &rig.WghtParamMaxPanel};
    panels[param]->caption = caption.toStdString();
    // Puts a re-read in the queue, so the check on ReReadReq shows that Esc removed it and not
    // merely that none was asked for.
    c.WeightHeadPanelClick();
    (c.*kRows[param - 1].open)();
    rig.WghtParamEdit.caption = typed.toStdString();
    c.WghtParamEditKeyUp(kKeyEscape);
    QVERIFY(!rig.WghtParamEdit.visible);
    QVERIFY(panels[param]->visible);
    QCOMPARE(Q(panels[param]->caption), caption);
    QCOMPARE(int(c.PendCmd), 0);
    QCOMPARE(int(c.ReReadReq), 0);
    QVERIFY(rig.errors.messages.empty());
    // A second Esc, and one with no edit open, change nothing either.
    c.WghtParamEditKeyUp(kKeyEscape);
    QCOMPARE(int(c.PendCmd), 0);
    // The console is past its start-up cycle, so a write or an uncancelled re-read would show up
    // as something other than T0W.
    for (int i = 0; i < 4; ++i) {
      const QStringList sent = TickAndAnswer(rig, controller);
      QVERIFY2(sent == QStringList{"T0W"}, qPrintable(sent.join('|')));
    }
  }

  // An empty Enter writes nothing: the edit stays open and asks for a value. Typing "0"
  // still writes zero.
  void emptyEnterIsRefused_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");  // empty: refused
    QTest::newRow("Остаток, nothing") << 0 << ""
                                      << "";
    QTest::newRow("Доза, spaces") << 1 << "   "
                                  << "";
    QTest::newRow("Предел, nothing") << 2 << ""
                                     << "";
    QTest::newRow("Доза, a comma alone") << 1 << ","
                                         << "";
    QTest::newRow("Доза, 0") << 1 << "0"
                             << "00000";
    QTest::newRow("Предел, 0") << 2 << "0"
                               << "00000";
  }
  // The ticks run for both outcomes before the row is judged, so a refusal is checked on the line
  // as well as in PendCmd. The "0" rows show that the refusal depends on there being no digit, not
  // on the value being zero.
  void emptyEnterIsRefused() {
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, field);
    ConsoleRig rig;
    ScriptedController controller;
    RunStartUp(rig, controller);
    auto& c = *rig.console;
    (c.*kRows[row].open)();
    rig.WghtParamEdit.caption = typed.toStdString();
    c.WghtParamEditKeyUp(kKeyEnter);
    QStringList sent;
    for (int i = 0; i < 3; ++i) sent << TickAndAnswer(rig, controller);
    if (field.isEmpty()) {
      QVERIFY(rig.WghtParamEdit.visible);
      QCOMPARE(rig.WghtParamEdit.passingHints, std::vector<std::string>{"Введите значение"});
      QCOMPARE(int(c.PendCmd), 0);
      QCOMPARE(sent, QStringList({"T0W", "T0W", "T0W"}));
      return;
    }
    QVERIFY(!rig.WghtParamEdit.visible);
    const QString frame = QStringLiteral("T0") + QLatin1Char("KLI"[row]);
    QVERIFY2(sent.indexOf(frame) >= 0 && sent.value(sent.indexOf(frame) + 1) == field + "     ",
             qPrintable(sent.join('|')));
  }

  // While typing, the edit's tooltip shows what Enter would write, as a number.
  void previewWhileTyping_data() {
    // The preview drops the leading zeros the panel would show: 001,50 becomes "= 1,50 кг". Предел
    // has no unit and shows 65500 for 70000, the value after clamping. Without a known comma the
    // bare field 00015 is shown, and a text that Enter would refuse brings back the form of the
    // field.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("decScale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("preview");
    QTest::newRow("Остаток 1.5") << 0 << 1000 << "1.5"
                                 << "= 1,50 кг";
    QTest::newRow("Доза 150") << 1 << 1000 << "150"
                              << "= 1,50 кг";
    QTest::newRow("Доза 100,5") << 1 << 1000 << "100,5"
                                << "= 100,50 кг";
    QTest::newRow("Доза 0") << 1 << 1000 << "0"
                            << "= 0,00 кг";
    QTest::newRow("Доза, three places") << 1 << 100 << "1,5"
                                        << "= 1,500 кг";
    QTest::newRow("Предел 12345") << 2 << 1000 << "12345"
                                  << "= 12345";
    QTest::newRow("Предел clamped") << 2 << 1000 << "70000"
                                    << "= 65500";
    QTest::newRow("no weight read yet") << 1 << 0 << "1,5"
                                        << "= 00015";
    QTest::newRow("a lost digit") << 1 << 1000 << "100,005"
                                  << "5 цифр: ddd,dd";
    QTest::newRow("nothing typed") << 1 << 1000 << ""
                                   << "5 цифр: ddd,dd";
  }
  void previewWhileTyping() {
    QFETCH(int, row);
    QFETCH(int, decScale);
    QFETCH(QString, typed);
    QFETCH(QString, preview);
    ConsoleRig rig;
    auto& c = *rig.console;
    c.DecScale = decScale;
    (c.*kRows[row].open)();
    rig.WghtParamEdit.caption = typed.toStdString();
    // Called by hand after the caption is set, in place of a keystroke. The same text must appear
    // both as the lasting hint and as one passing hint.
    c.WghtParamEditChange();
    QCOMPARE(Q(rig.WghtParamEdit.hint), preview);
    QCOMPARE(rig.WghtParamEdit.passingHints, std::vector<std::string>{preview.toStdString()});
    // Typing writes nothing.
    QVERIFY(rig.WghtParamEdit.visible);
    QCOMPARE(int(c.PendCmd), 0);
  }

  void otherKeysIgnored() {
    ConsoleRig rig;
    rig.console->WghtParamDesignedMinPanelClick();
    rig.WghtParamEdit.caption = "12";
    // 0x0D + 256 is 269, whose low byte is 13, the carriage return code. A handler that cut the
    // key code to eight bits would take it for Enter and write the entry.
    for (std::uint16_t key : {0, 9, 32, 48, 65, 113, 0x0D + 256})
      rig.console->WghtParamEditKeyUp(key);
    QVERIFY(rig.WghtParamEdit.visible);
    QCOMPARE(int(rig.console->PendCmd), 0);
  }

  // The double click drops "77" and brings back the caption the panel started with. No tick runs,
  // so the checks show what the handler does by itself.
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
    // Only the request is withdrawn; the header's bevel is still as the earlier click left it.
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
    // Eight ticks, against three in the tests without dosing, leave room for the write to go out
    // while dosing weights are being read.
    for (int i = 0; i < 8; ++i) sent << TickAndAnswer(rig, controller);
    QVERIFY2(sent.contains("T0K"), qPrintable(sent.join(' ')));
    QCOMPARE(sent.value(sent.indexOf("T0K") + 1), QString("00002     "));
  }
};

// Runs without an application object or event loop, which is enough because handlers and ticks are
// called directly. The moc include has to follow because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_APPLESS_MAIN(TestOperatorInput)
#include "tst_operatorinput.moc"

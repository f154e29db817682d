#include <QtTest>

#include "ScriptedController.h"

using namespace ormik;
using namespace ormik::testkit;
using fakes::ConsoleRig;

class TestScheduler : public QObject {
  Q_OBJECT

 private slots:
  // Started, before its first tick: the information line shown under its lowered header,
  // the panels as laid out and not dosing, no banner, no edit box, no beep, no message, and
  // nothing on the line. The first tick opens the port and asks the first controller
  // (address 0) for Остаток, the read cycle's first value, and nothing else: no command,
  // write or beep was left pending by the start. (The 5 s reply time-out: silentController.)
  void whatTheStartShowsAndTheFirstTickSends() {
    ConsoleRig rig;
    QVERIFY(rig.InfPanel.visible);
    QCOMPARE(rig.InfHeadPanel.bevel, Bevel::Lowered);
    QVERIFY(!rig.AvarTrmnlLabel.visible);
    QVERIFY(!rig.WghtParamEdit.visible);
    QCOMPARE(Q(rig.WeightWPanel.caption), QString("0.000"));
    QCOMPARE(Q(rig.WeightSPanel.caption), QString("0.000"));
    QCOMPARE(Q(rig.WeightSsPanel.caption), QString("000"));
    for (const fakes::FakeElement* panel :
         {&rig.WeightWPanel, &rig.WeightSPanel, &rig.WeightSsPanel}) {
      QVERIFY(panel->visible);
      QCOMPARE(panel->colour, kColourWhite);  // aqua while dosing
    }
    QCOMPARE(rig.port.openCalls, 0);
    QVERIFY(rig.port.writes.empty());
    QCOMPARE(rig.beeper.beeps, 0);
    QVERIFY(rig.errors.messages.empty());
    QVERIFY(rig.events.events.empty());

    rig.Tick();
    QCOMPARE(rig.port.openCalls, 1);
    QCOMPARE(Frames(rig.port.TakeWrites()), QStringList{"T0M"});
    QCOMPARE(Q(rig.statusBar.panels[1]), QString("   Время :08:00:00"));
    QCOMPARE(rig.beeper.beeps, 0);
    QVERIFY(!rig.AvarTrmnlLabel.visible);
    QVERIFY(!rig.WghtParamEdit.visible);
    QVERIFY(rig.errors.messages.empty());
  }

  // Against a controller that answers at once: the read cycle in order, each value shown
  // in its format, then the weight at every tick.
  void startUpAgainstPromptController() {
    ConsoleRig rig;
    ScriptedController controller;
    controller.sum = "000012,500";
    QStringList sent;
    for (int i = 0; i < 9; ++i) sent << TickAndAnswer(rig, controller);
    QCOMPARE(sent, QStringList({"T0M", "T0J", "T0N", "T0P", "T0F",
                                // the sum grew from 0: parameters again, from Доза
                                "T0N", "T0P", "T0F", "T0D"}));
    QCOMPARE(rig.port.openCalls, 9);
    QVERIFY(rig.port.open);
    for (int i = 0; i < 3; ++i) QCOMPARE(TickAndAnswer(rig, controller), QStringList{"T0W"});

    QCOMPARE(Q(rig.WghtParamMinPanel.caption), QString("    1,500"));
    QCOMPARE(Q(rig.WghtParamMaxPanel.caption), QString("500"));
    QCOMPARE(Q(rig.WghtParamDozaPanel.caption), QString("   10,000"));
    QCOMPARE(Q(rig.WeightSsPanel.caption), QString("    12,345т"));
    QCOMPARE(Q(rig.WeightSPanel.caption), QString("   12,50кГ"));
    QCOMPARE(Q(rig.InfPanel.caption), QString("0123456789ABCDEF00FF"));
    QCOMPARE(Q(rig.WeightWPanel.caption), QString("   12,345кГ"));
    QCOMPARE(rig.console->DecScale, 1000);
    QCOMPARE(Q(rig.LookLabel.caption), QString("14"));
    QVERIFY(!rig.AvarTrmnlLabel.visible);
    QCOMPARE(rig.beeper.beeps, 0);
    QVERIFY(rig.errors.messages.empty());
  }

  void clockText() {
    ConsoleRig rig;
    rig.clock.ms = (13 * 3600 + 7 * 60 + 9) * 1000 + 400;
    rig.Tick(0);
    QCOMPARE(Q(rig.statusBar.panels[1]), QString("   Время :13:07:09"));
    rig.clock.ms = (23 * 3600 + 59 * 60 + 59) * 1000 + 999;
    rig.Tick(0);
    QCOMPARE(Q(rig.statusBar.panels[1]), QString("   Время :23:59:59"));
  }

  // No controller: one request, then nothing until 5 s have passed; the alarm, one burst at
  // the next tick and the request again. The banner stands while the line is dead.
  void silentController() {
    ConsoleRig rig;
    rig.Tick();
    QCOMPARE(Frames(rig.port.TakeWrites()), QStringList{"T0M"});
    const std::int64_t sentAt = rig.clock.ms;
    while (!rig.AvarTrmnlLabel.visible) {
      rig.Tick();
      QVERIFY(rig.port.writes.empty());
      QVERIFY(rig.clock.ms - sentAt <= 5100);
    }
    QVERIFY(rig.clock.ms - sentAt >= 5000);
    QCOMPARE(Q(rig.AvarTrmnlLabel.caption), QString("ОШИБКА при ПРИЕМЕ"));
    QVERIFY(!rig.WeightWPanel.visible && !rig.WeightSPanel.visible);
    QCOMPARE(rig.beeper.beeps, 0);

    rig.Tick();
    QCOMPARE(rig.beeper.beeps, kBeepBurst);
    QCOMPARE(Frames(rig.port.TakeWrites()), QStringList{"T0M"});

    // 12 s of dead line: the banner is up and the weight and sum hidden at every tick, with
    // one burst and one request again about every 5.1 s.
    QStringList sent;
    for (int i = 0; i < 120; ++i) {
      rig.Tick();
      QVERIFY2(rig.AvarTrmnlLabel.visible, qPrintable(QString("tick %1").arg(i)));
      QVERIFY(!rig.WeightWPanel.visible && !rig.WeightSPanel.visible);
      sent << Frames(rig.port.TakeWrites());
    }
    QCOMPARE(rig.beeper.beeps, 3 * kBeepBurst);
    QCOMPARE(sent, QStringList({"T0M", "T0M"}));

    // The line is back: the first accepted reply takes the banner down.
    rig.port.Receive("001,500");
    QVERIFY(!rig.AvarTrmnlLabel.visible);
    QVERIFY(rig.WeightWPanel.visible && rig.WeightSPanel.visible);
    QCOMPARE(Q(rig.WghtParamMinPanel.caption), QString("    1,500"));
  }

  // A chunk of the wrong length is no accepted reply: the banner stays.
  void wrongLengthChunkLeavesBannerUp() {
    ConsoleRig rig;
    rig.Tick();
    rig.Advance(5000);
    rig.Tick();
    QVERIFY(rig.AvarTrmnlLabel.visible);
    rig.Tick();
    rig.port.Receive("01,5");
    rig.Tick();
    QVERIFY(rig.AvarTrmnlLabel.visible);
    rig.port.Receive("001,500");
    QVERIFY(!rig.AvarTrmnlLabel.visible);
  }

  // Every write fails: the transmit alarm at every tick, a burst at every following tick.
  void writeFailures() {
    ConsoleRig rig;
    rig.port.failWrites = true;
    for (int tick = 1; tick <= 5; ++tick) {
      rig.Tick();
      QCOMPARE(Frames(rig.port.TakeWrites()), QStringList{"T0M"});
      QVERIFY(rig.AvarTrmnlLabel.visible);
      QCOMPARE(Q(rig.AvarTrmnlLabel.caption), QString("ОШИБКА при ПЕРЕДАЧЕ"));
      QCOMPARE(rig.beeper.beeps, (tick - 1) * kBeepBurst);
    }
    // The line comes back: polling resumes by itself.
    rig.port.failWrites = false;
    ScriptedController controller;
    QCOMPARE(TickAndAnswer(rig, controller), QStringList{"T0M"});
    QVERIFY(!rig.AvarTrmnlLabel.visible);
    QCOMPARE(rig.beeper.beeps, 5 * kBeepBurst);
    QCOMPARE(TickAndAnswer(rig, controller), QStringList{"T0J"});
    QCOMPARE(rig.beeper.beeps, 5 * kBeepBurst);
  }

  // Outside the cycle, a weight reply still missing at the next tick: nothing is sent, a new
  // read cycle starts and the header is raised; the late reply advances that cycle.
  // A weight reply 250 ms late: the ticks that find the line busy send nothing and start a
  // new read cycle, but the late reply is still decoded as the weight it is.
  void lateWeightReplyIsDecodedAsWeight() {
    ConsoleRig rig;
    ScriptedController controller;
    RunStartUp(rig, controller);
    rig.WeightHeadPanel.bevel = Bevel::Lowered;
    rig.Tick();
    QCOMPARE(Frames(rig.port.TakeWrites()), QStringList{"T0W"});
    rig.Tick();
    QVERIFY(rig.port.writes.empty());
    QCOMPARE(int(rig.console->ReadCycleOn), 1);
    QCOMPARE(int(rig.console->CycleStep), 1);
    QCOMPARE(rig.WeightHeadPanel.bevel, Bevel::Raised);
    rig.Tick();  // the cycle's first request is refused too
    QVERIFY(rig.port.writes.empty());
    QCOMPARE(int(rig.console->ReqCode), int(ReadWeight));
    rig.Advance(50);
    rig.port.Receive("055,555");
    QCOMPARE(Q(rig.WeightWPanel.caption), QString("   55,555кГ"));
    QCOMPARE(Q(rig.WghtParamMinPanel.caption), QString("    1,500"));
    // The reply was awaited, so it answers the fresh cycle's first step.
    QStringList sent;
    for (int i = 0; i < 7; ++i) sent << TickAndAnswer(rig, controller);
    QCOMPARE(sent, QStringList({"T0J", "T0N", "T0P", "T0F", "T0D", "T0W", "T0W"}));
    QCOMPARE(Q(rig.WghtParamMinPanel.caption), QString("    1,500"));
  }

  // Late while dosing: the weight reply goes on with the parameters and the total, as a
  // prompt one does.
  void lateWeightReplyWhileDosing() {
    ConsoleRig rig;
    ScriptedController controller;
    controller.weight = "012.345";
    RunStartUp(rig, controller);
    for (int i = 0; i < 20 && !(rig.console->DozaRun == 1 && rig.console->ReadCycleOn == 0); ++i) {
      TickAndAnswer(rig, controller);
    }
    QCOMPARE(int(rig.console->DozaRun), 1);
    QCOMPARE(int(rig.console->ReadCycleOn), 0);
    rig.Tick();
    QCOMPARE(Frames(rig.port.TakeWrites()), QStringList{"T0W"});
    rig.Tick();
    rig.Tick();
    QVERIFY(rig.port.writes.empty());
    rig.port.Receive("013.000");
    QCOMPARE(Q(rig.WeightWPanel.caption), QString("   13,000кГ"));
    QCOMPARE(TickAndAnswer(rig, controller), QStringList{"T0P"});
  }

  // Another device behind the line: the reply awaited on the old one is not waited for.
  void replacedLineSendsAtOnce() {
    ConsoleRig rig;
    ScriptedController controller;
    RunStartUp(rig, controller);
    rig.Tick();
    QCOMPARE(Frames(rig.port.TakeWrites()), QStringList{"T0W"});
    rig.console->LineReplaced();
    QCOMPARE(TickAndAnswer(rig, controller), QStringList{"T0W"});
    QVERIFY(!rig.AvarTrmnlLabel.visible);
    QCOMPARE(rig.beeper.beeps, 0);
  }

  // The device vanished while a reply was awaited: that reply can never come, so the next
  // tick sends without waiting out the time-out; the banner keeps what it shows.
  void lostLineSendsAtOnceAndKeepsTheBanner() {
    ConsoleRig rig;
    rig.Tick();
    rig.Advance(5000);
    rig.Tick();  // no reply: the receive alarm
    rig.Tick();  // its burst; the wait is dropped and the request goes out again
    QCOMPARE(rig.beeper.beeps, kBeepBurst);
    QCOMPARE(Frames(rig.port.TakeWrites()), QStringList({"T0M", "T0M"}));
    rig.Tick();
    QVERIFY(rig.port.writes.empty());  // awaiting the reply to that request
    rig.port.open = false;
    rig.console->LineLost();
    QVERIFY(rig.AvarTrmnlLabel.visible);
    QCOMPARE(Q(rig.AvarTrmnlLabel.caption), QString("ОШИБКА при ПРИЕМЕ"));
    rig.Tick();
    QCOMPARE(Frames(rig.port.TakeWrites()), QStringList{"T0M"});
    QVERIFY(rig.AvarTrmnlLabel.visible);
    QCOMPARE(rig.beeper.beeps, kBeepBurst);
    rig.port.Receive("001,500");
    QVERIFY(!rig.AvarTrmnlLabel.visible);
  }

  void stopReplacesNextWeightRequest() {
    ConsoleRig rig;
    ScriptedController controller;
    RunStartUp(rig, controller);
    TickAndAnswer(rig, controller);
    rig.console->WghtParamDesignedInPanelClick();
    rig.console->WghtParamDesignedOutPanelClick();
    QStringList sent;
    for (int i = 0; i < 3; ++i) sent << TickAndAnswer(rig, controller);
    // Start is never sent; Stop goes in place of the weight request, then again as itself.
    QCOMPARE(sent, QStringList({"T0G", "T0G", "T0W"}));
    QCOMPARE(int(rig.console->StopReq), 0);
    QCOMPARE(int(rig.console->PendCmd), 0);
  }

  // A command clicked after an earlier one was taken but before it went out is not lost.
  void commandQueuedBehindTakenOneIsSent() {
    ConsoleRig rig;
    ScriptedController controller;
    RunStartUp(rig, controller);
    rig.console->WghtParamDesignedCleanPanelClick();
    QCOMPARE(TickAndAnswer(rig, controller), QStringList{"T0W"});
    QCOMPARE(int(rig.console->ReqCode), int(CmdZero));
    rig.console->WghtParamDesignedOutPanelClick();
    QStringList sent;
    for (int i = 0; i < 3; ++i) sent << TickAndAnswer(rig, controller);
    QCOMPARE(sent, QStringList({"T0O", "T0G", "T0W"}));
    QCOMPARE(int(rig.console->PendCmd), 0);
    QCOMPARE(int(rig.console->StopReq), 0);
  }

  void stopDuringCycleGoesOutAfterIt() {
    ConsoleRig rig;
    ScriptedController controller;
    TickAndAnswer(rig, controller);  // T0M
    rig.console->WghtParamDesignedOutPanelClick();
    QStringList sent;
    for (int i = 0; i < 8; ++i) sent << TickAndAnswer(rig, controller);
    QCOMPARE(sent, QStringList({"T0J", "T0N", "T0P", "T0F", "T0D", "T0W", "T0G", "T0W"}));
  }

  // Zero-total re-reads the total, the sum and the auxiliary line, then polls the weight.
  void zeroTotalRereadsFromTotal_data() {
    QTest::addColumn<bool>("infShown");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("aux line shown")
        << true << QStringList({"T0B", "T0P", "T0F", "T0D", "T0W", "T0W"});
    QTest::newRow("aux line hidden") << false << QStringList({"T0B", "T0P", "T0F", "T0W", "T0W"});
  }
  void zeroTotalRereadsFromTotal() {
    QFETCH(bool, infShown);
    QFETCH(QStringList, expected);
    ConsoleRig rig;
    ScriptedController controller;
    RunStartUp(rig, controller);
    if (!infShown) rig.console->InfHeadPanelClick();
    TickAndAnswer(rig, controller);  // a weight request; the zero-total is taken after it
    rig.console->WghtParamDesignedCleanSsPanelClick();
    TickAndAnswer(rig, controller);
    rig.WghtParamDesignedCleanSsPanel.bevel = Bevel::Raised;
    // The zero-total arms no wait: its reply is not awaited before the total is read.
    controller.silent = true;
    QStringList sent = TickAndAnswer(rig, controller);
    QCOMPARE(rig.WghtParamDesignedCleanSsPanel.bevel, Bevel::Lowered);
    controller.silent = false;
    controller.total = "0000000000";
    for (int i = 0; i < expected.size() - 1; ++i) sent << TickAndAnswer(rig, controller);
    QCOMPARE(sent, expected);
    QCOMPARE(rig.WghtParamDesignedCleanSsPanel.bevel, Bevel::Raised);
    QCOMPARE(Q(rig.WeightSsPanel.caption), QString("     0,000т"));
  }

  // A parameter write: the request frame, then the field frame, then a fresh read cycle.
  void parameterWriteThenRereads() {
    ConsoleRig rig;
    ScriptedController controller;
    RunStartUp(rig, controller);
    rig.console->WghtParamDesignedMinPanelClick();
    rig.WghtParamEdit.caption = "1.5";
    rig.console->WghtParamEditKeyUp(kKeyEnter);
    QCOMPARE(TickAndAnswer(rig, controller), QStringList{"T0W"});
    QCOMPARE(int(rig.console->ReReadReq), 1);
    QCOMPARE(TickAndAnswer(rig, controller), QStringList({"T0K", "00015     "}));
    QCOMPARE(int(rig.console->ReadCycleOn), 1);
    QCOMPARE(int(rig.console->ReqCode), int(WriteMin));
    // The write's reply arrived before this tick: it advanced the fresh cycle to step 2.
    QCOMPARE(TickAndAnswer(rig, controller), QStringList{"T0J"});
  }

  // An entry committed after a write was taken must not change what that write sends.
  void takenWriteKeepsItsOwnField() {
    ConsoleRig rig;
    ScriptedController controller;
    RunStartUp(rig, controller);
    rig.console->WghtParamDesignedMinPanelClick();
    rig.WghtParamEdit.caption = "1.50";
    rig.console->WghtParamEditKeyUp(kKeyEnter);
    TickAndAnswer(rig, controller);  // weight; Остаток's write taken
    rig.console->WghtParamDesignedMaxPanelClick();
    rig.WghtParamEdit.caption = "700";
    rig.console->WghtParamEditKeyUp(kKeyEnter);
    QStringList sent;
    for (int i = 0; i < 10; ++i) sent << TickAndAnswer(rig, controller);
    QCOMPARE(sent.mid(0, 2), QStringList({"T0K", "00150     "}));
    const auto limitWrite = sent.indexOf("T0I");
    QVERIFY2(limitWrite > 0, qPrintable(sent.join(' ')));
    QCOMPARE(sent.value(limitWrite + 1), QString("00700     "));
  }

  void addressDigitFollowsDevNum() {
    ConsoleRig rig;
    rig.console->DevNum = 12;
    rig.Tick();
    QCOMPARE(Frames(rig.port.TakeWrites()), QStringList{"T11M"});
  }

  void inDataRefusesOutOfRangeAndLocked_data() {
    QTest::addColumn<int>("reqCode");
    QTest::addColumn<int>("sendLock");
    QTest::addColumn<int>("result");
    QTest::newRow("code 0") << 0 << 0 << 1;
    QTest::newRow("code 15") << 15 << 0 << 1;
    QTest::newRow("code 255") << 255 << 0 << 1;
    QTest::newRow("locked") << 14 << 1 << 1;
    QTest::newRow("weight") << 14 << 0 << 0;
  }
  void inDataRefusesOutOfRangeAndLocked() {
    QFETCH(int, reqCode);
    QFETCH(int, sendLock);
    QFETCH(int, result);
    ConsoleRig rig;
    rig.console->ReqCode = std::uint8_t(reqCode);
    rig.console->SendLock = std::uint8_t(sendLock);
    rig.console->StopReq = 1;
    QCOMPARE(int(rig.console->InData()), result);
    QCOMPARE(rig.port.writes.size(), std::size_t(result == 0 ? 1 : 0));
    QCOMPARE(int(rig.console->StopReq), result == 0 ? 0 : 1);
  }
};

QTEST_APPLESS_MAIN(TestScheduler)
#include "tst_scheduler.moc"

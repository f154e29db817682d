#include <QtTest>
#include <algorithm>
#include <map>

#include "DecimalText.h"
#include "ScriptedController.h"

using namespace ormik;
using namespace ormik::testkit;
using fakes::ConsoleRig;

class TestIntake : public QObject {
  Q_OBJECT

 private slots:
  void alarmReplies_data() {
    QTest::addColumn<char>("codeByte");
    QTest::addColumn<QString>("banner");
    QTest::newRow("1") << '1' << "Не закрыта ВЫПУСКНАЯ заслонка.";
    QTest::newRow("2") << '2' << "Не закрыта ВПУСКНАЯ заслонка";
    QTest::newRow("3") << '3' << "Не открыта ВЫПУСКНАЯ заслонка";
    QTest::newRow("4") << '4' << "Не открыта ВПУСКНАЯ заслонка";
    QTest::newRow("5") << '5' << "Просып ВЫПУСКНАЯ заслонки";
    QTest::newRow("6") << '6' << "Просып ВПУСКНАЯ заслонки";
    QTest::newRow("7") << '7' << "Не закрыты ОБЕ заслонки";
    QTest::newRow("8") << '8' << "ОШИБКА при ПРИЕМЕ";
    QTest::newRow("9") << '9' << "ОШИБКА при ПЕРЕДАЧЕ";
    QTest::newRow("10 colon") << ':' << "ПЕРЕГРУЗКА";
    QTest::newRow("11 semicolon") << ';' << "ПОМЕХА";
    QTest::newRow("0 keeps caption") << '0' << "АВАРИЯ";
    QTest::newRow("12 keeps caption") << '<' << "АВАРИЯ";
    QTest::newRow("below zero keeps caption") << '/' << "АВАРИЯ";
  }
  // An alarm reply shows its banner and closes the port; the next tick beeps once and the
  // next request reopens the port; the banner stays until a reply is decoded.
  void alarmReplies() {
    QFETCH(char, codeByte);
    QFETCH(QString, banner);
    ConsoleRig rig;
    rig.Tick();
    QCOMPARE(Frames(rig.port.TakeWrites()), QStringList{"T0M"});
    rig.port.Receive(std::string("A") + codeByte + "12,34");
    QVERIFY(!rig.port.open);
    QVERIFY(rig.AvarTrmnlLabel.visible);
    QVERIFY(!rig.WeightWPanel.visible && !rig.WeightSPanel.visible);
    QCOMPARE(Q(rig.AvarTrmnlLabel.caption), banner);
    QCOMPARE(Q(rig.WghtParamMinPanel.caption), QString("1.50"));  // nothing else is used
    QCOMPARE(int(rig.console->WaitAnswer), 1);

    rig.Tick();
    QCOMPARE(rig.beeper.beeps, kBeepBurst);
    QVERIFY(rig.AvarTrmnlLabel.visible);
    QVERIFY(!rig.WeightWPanel.visible && !rig.WeightSPanel.visible);
    QCOMPARE(Frames(rig.port.TakeWrites()), QStringList{"T0M"});
    QVERIFY(rig.port.open);
    rig.Tick();
    QCOMPARE(rig.beeper.beeps, kBeepBurst);
    QVERIFY(rig.AvarTrmnlLabel.visible);

    rig.port.Receive("001,500");
    QVERIFY(!rig.AvarTrmnlLabel.visible);
    QVERIFY(rig.WeightWPanel.visible && rig.WeightSPanel.visible);
  }

  // A standing alarm: every reply is alarm 5 for 2 s. The banner is up at every tick, with
  // a burst for each alarm reply.
  void standingAlarmKeepsBannerUp() {
    ConsoleRig rig;
    ScriptedController controller;
    RunStartUp(rig, controller);
    controller.weight = "A5,0000";
    for (int i = 0; i < 20; ++i) {
      TickAndAnswer(rig, controller);
      QVERIFY2(rig.AvarTrmnlLabel.visible, qPrintable(QString("tick %1").arg(i)));
      QVERIFY(!rig.WeightWPanel.visible && !rig.WeightSPanel.visible);
    }
    QCOMPARE(Q(rig.AvarTrmnlLabel.caption), QString("Просып ВЫПУСКНАЯ заслонки"));
    QVERIFY(rig.beeper.beeps >= 9 * kBeepBurst);
    controller.weight = "012,345";
    for (int i = 0; i < 12 && rig.AvarTrmnlLabel.visible; ++i) TickAndAnswer(rig, controller);
    QVERIFY(!rig.AvarTrmnlLabel.visible);
    QVERIFY(rig.WeightWPanel.visible && rig.WeightSPanel.visible);
  }

  // Zero-total against a controller that answers every request at once: the command's
  // own reply does not answer the total's step, so the total is read back.
  void zeroTotalReadsTotalBack() {
    ConsoleRig rig;
    ScriptedController controller;
    RunStartUp(rig, controller);
    TickAndAnswer(rig, controller);
    rig.console->WghtParamDesignedCleanSsPanelClick();
    QStringList sent;
    int ticksUntilRaised = -1;
    for (int i = 0; i < 8; ++i) {
      const QStringList frames = TickAndAnswer(rig, controller);
      if (frames.contains("T0B")) controller.total = "0000000000";
      sent << frames;
      if (sent.contains("T0B") && ticksUntilRaised < 0 &&
          rig.WghtParamDesignedCleanSsPanel.bevel == Bevel::Raised) {
        ticksUntilRaised = i + 1;
      }
    }
    QCOMPARE(sent.mid(sent.indexOf("T0B")),
             QStringList({"T0B", "T0P", "T0F", "T0D", "T0W", "T0W", "T0W"}));
    QCOMPARE(Q(rig.WeightSsPanel.caption), QString("     0,000т"));
    QVERIFY(ticksUntilRaised > 0 && ticksUntilRaised <= 5);
  }

  // Observers are told which parameter a reply read and its number, so that none of them
  // decodes the request or reads the panel's text again; Предел as its text reads, or none.
  void paramReadsNameTheirParameter_data() {
    QTest::addColumn<QString>("max");
    QTest::addColumn<double>("limit");  // -1: none
    QTest::newRow("a number") << "0000500" << 500.0;
    QTest::newRow("with a comma") << "080,500" << 80.5;
  }
  void paramReadsNameTheirParameter() {
    QFETCH(QString, max);
    QFETCH(double, limit);
    ConsoleRig rig;
    ScriptedController controller;
    controller.max = max.toStdString();
    RunStartUp(rig, controller);
    std::map<Param, std::optional<double>> told;
    for (const ConsoleEvent& e : rig.events.Take()) {
      if (e.kind != ConsoleEventKind::ParamRead) continue;
      QVERIFY(e.param.has_value());
      QVERIFY(!e.command.has_value());
      told[*e.param] = e.number;
    }
    QCOMPARE(told.size(), std::size_t{3});
    QCOMPARE(told[Param::Residual].value_or(-1.0), 1.5);
    QCOMPARE(told[Param::Dose].value_or(-1.0), 10.0);
    QCOMPARE(told[Param::Limit].value_or(-1.0), limit);
  }

  // A long reply is an alarm too when it starts with "A"; the auxiliary line keeps its text.
  void alarmInLongReply() {
    ConsoleRig rig;
    ScriptedController controller;
    for (int i = 0; i < 5; ++i) TickAndAnswer(rig, controller);
    rig.Tick();
    QCOMPARE(Frames(rig.port.TakeWrites()), QStringList{"T0D"});
    rig.port.Receive("A5xxxxxxxx");
    QCOMPARE(Q(rig.AvarTrmnlLabel.caption), QString("Просып ВЫПУСКНАЯ заслонки"));
    QCOMPARE(Q(rig.InfPanel.caption), QString("00000000"));
    QVERIFY(!rig.port.open);
  }

  // Two alarms before a tick: the later text where it has one; one burst.
  void twoAlarmsBeforeATick() {
    ConsoleRig rig;
    rig.console->AvarWarning(10);
    rig.console->AvarWarning(12);
    QCOMPARE(Q(rig.AvarTrmnlLabel.caption), QString("ПЕРЕГРУЗКА"));
    rig.console->AvarWarning(2);
    QCOMPARE(Q(rig.AvarTrmnlLabel.caption), QString("Не закрыта ВПУСКНАЯ заслонка"));
    rig.Tick();
    QCOMPARE(rig.beeper.beeps, kBeepBurst);
  }

  void avarVisibleShowsPanels() {
    ConsoleRig rig;
    rig.WeightWPanel.visible = false;
    rig.console->AvarVisible(0);
    QVERIFY(rig.WeightWPanel.visible && rig.WeightSPanel.visible && !rig.AvarTrmnlLabel.visible);
  }

  // A chunk of the wrong length is dropped but frees the line: the same step goes again.
  void wrongLengthChunks_data() {
    QTest::addColumn<QString>("chunk");
    QTest::newRow("short reply to the sum") << "0012,50";
    QTest::newRow("one byte") << "0";
    QTest::newRow("thirteen bytes") << "0000000012,50";
    QTest::newRow("alarm of wrong length") << "A5";
  }
  void wrongLengthChunks() {
    QFETCH(QString, chunk);
    ConsoleRig rig;
    ScriptedController controller;
    for (int i = 0; i < 4; ++i) TickAndAnswer(rig, controller);
    rig.Tick();
    QCOMPARE(Frames(rig.port.TakeWrites()), QStringList{"T0F"});
    rig.Advance(3000);
    rig.port.Receive(chunk.toStdString());
    QCOMPARE(int(rig.console->SendLock), 0);
    QCOMPARE(int(rig.console->WaitAnswer), 1);
    QCOMPARE(rig.console->AnswerSize, chunk.size());
    QVERIFY(rig.port.open);
    QVERIFY(!rig.AvarTrmnlLabel.visible);
    QCOMPARE(rig.console->AnswerDeadline, rig.console->CurTime + rig.console->AnswerTimeout);
    QCOMPARE(TickAndAnswer(rig, controller), QStringList{"T0F"});
    QCOMPARE(TickAndAnswer(rig, controller), QStringList{"T0D"});
  }

  void emptyChunkChangesNothingButSize() {
    ConsoleRig rig;
    rig.Tick();
    rig.console->AnswerSize = 7;
    rig.console->PortDriverReceiveData(nullptr, 0);
    QCOMPARE(rig.console->AnswerSize, 0);
    QCOMPARE(int(rig.console->SendLock), 1);
  }

  void contrl_data() {
    QTest::addColumn<int>("reqCode");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("result");
    // 0: the answer has the length the request expects; 1: it does not.
    struct Row {
      const char* request;
      int code;
      int verdictOn7;
      int verdictOn10;
    };
    const Row rows[] = {
        {"none", 0, 0, 1},       {"Остаток", 1, 0, 1},
        {"Предел", 2, 0, 1},     {"Доза", 3, 0, 1},
        {"total", 4, 1, 0},      {"sum", 5, 1, 0},
        {"auxiliary", 6, 1, 0},  {"write Остаток", 7, 0, 1},
        {"write Доза", 8, 0, 1}, {"write Предел", 9, 0, 1},
        {"Стоп", 10, 0, 1},      {"Пуск", 11, 0, 1},
        {"Обнулить", 12, 0, 1},  {"Обнулить Итог", 13, 0, 1},
        {"weight", 14, 0, 1},    {"past the codes", 15, 0, 1},
    };
    for (const Row& row : rows) {
      QTest::addRow("%s, 7 bytes", row.request) << row.code << 7 << row.verdictOn7;
      QTest::addRow("%s, 10 bytes", row.request) << row.code << 10 << row.verdictOn10;
    }
    QTest::newRow("weight, nothing") << 14 << 0 << 1;
    QTest::newRow("weight, 8 bytes") << 14 << 8 << 1;
    QTest::newRow("total, 9 bytes") << 4 << 9 << 1;
    QTest::newRow("total, 13 bytes") << 4 << 13 << 1;
  }
  void contrl() {
    QFETCH(int, reqCode);
    QFETCH(int, size);
    QFETCH(int, result);
    ConsoleRig rig;
    rig.console->ReqCode = std::uint8_t(reqCode);
    rig.console->AnswerSize = size;
    QCOMPARE(int(rig.console->Contrl()), result);
  }

  // The sum restarts the cycle from Доза when it grows by 0.01 or more, as doubles see it.
  // The sum event tells the places of the current reply ("decimals"); the panel keeps two.
  void sumGrowth_data() {
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("restarts");
    QTest::addColumn<int>("decimals");
    QTest::newRow("0 to 0.01") << "0,00"
                               << "0,01" << true << 2;
    QTest::newRow("100 to 100.01") << "100,00"
                                   << "100,01" << true << 2;
    QTest::newRow("123.45 to 123.46") << "123,45"
                                      << "123,46" << false << 2;
    QTest::newRow("growth 0.009") << "5,000"
                                  << "5,009" << false << 3;
    QTest::newRow("growth 0.011") << "5,000"
                                  << "5,011" << true << 3;
    QTest::newRow("large growth") << "0"
                                  << "9999,99" << true << 2;
    QTest::newRow("one place") << "10,0"
                               << "12,5" << true << 1;
    QTest::newRow("fall") << "10,00"
                          << "9,00" << false << 2;
    QTest::newRow("unchanged") << "42,50"
                               << "42,50" << false << 2;
    QTest::newRow("whole") << "40"
                           << "42" << true << 0;
  }
  void sumGrowth() {
    QFETCH(QString, previous);
    QFETCH(QString, current);
    QFETCH(bool, restarts);
    QFETCH(int, decimals);
    ConsoleRig rig;
    ScriptedController controller;
    controller.sum = Field(previous.toStdString(), 10);
    RunStartUp(rig, controller);
    QCOMPARE(rig.console->ReadCycleOn, 0);
    rig.console->SetEvents(&rig.events);
    rig.events.Take();
    rig.console->ReqCode = ReadSum;
    rig.port.Receive(Field(current.toStdString(), 10));
    QCOMPARE(int(rig.console->ReadCycleOn), restarts ? 1 : 0);
    if (restarts) QCOMPARE(int(rig.console->CycleStep), 3);
    const double value = current.replace(',', '.').toDouble();
    QCOMPARE(rig.console->LastSum, value);
    const std::vector<ConsoleEvent> events = rig.events.Take();
    const auto sum = std::find_if(events.begin(), events.end(), [](const ConsoleEvent& e) {
      return e.kind == ConsoleEventKind::SumRead;
    });
    QVERIFY(sum != events.end());
    QCOMPARE(sum->decimals, decimals);
    QCOMPARE(sum->value, value);
  }

  // The weight reply's separator tells the running state.
  void dosingStateFromWeight() {
    ConsoleRig rig;
    ScriptedController controller;
    RunStartUp(rig, controller);
    rig.WghtParamDesignedInPanel.bevel = Bevel::Lowered;
    controller.weight = "012.345";
    QCOMPARE(TickAndAnswer(rig, controller), QStringList{"T0W"});
    QCOMPARE(int(rig.console->DozaRun), 1);
    QCOMPARE(rig.WeightWPanel.colour, kColourAqua);
    QCOMPARE(rig.WeightSPanel.colour, kColourAqua);
    QCOMPARE(rig.WghtParamDesignedInPanel.bevel, Bevel::Raised);
    QCOMPARE(Q(rig.WeightWPanel.caption), QString("   12,345кГ"));
    QCOMPARE(int(rig.console->ReadCycleOn), 0);

    // While dosing, each weight reply re-reads from the total.
    QCOMPARE(TickAndAnswer(rig, controller), QStringList{"T0W"});
    QCOMPARE(int(rig.console->ReadCycleOn), 1);
    QCOMPARE(int(rig.console->CycleStep), 4);
    QCOMPARE(TickAndAnswer(rig, controller), QStringList{"T0P"});

    // Stopped again: white, and Стоп is raised by the next accepted reply.
    controller.weight = "012,345";
    rig.WghtParamDesignedOutPanel.bevel = Bevel::Lowered;
    QStringList sent;
    for (int i = 0; i < 4; ++i) sent << TickAndAnswer(rig, controller);
    // The first stopped reply still re-reads: the state before it was dosing.
    QCOMPARE(sent, QStringList({"T0F", "T0D", "T0W", "T0P"}));
    QCOMPARE(int(rig.console->DozaRun), 0);
    QCOMPARE(rig.WeightWPanel.colour, kColourWhite);
    QCOMPARE(rig.WghtParamDesignedOutPanel.bevel, Bevel::Raised);
  }

  // The panel keeps its three places whatever the reply has; the observers are told the
  // reply's own places.
  void decScaleFromWeight_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("decScale");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::newRow("three places") << "012,345" << 1000 << "   12,345кГ" << 3 << 12.345;
    QTest::newRow("two places") << "0012,34" << 100 << "   12,340кГ" << 2 << 12.34;
    QTest::newRow("one place") << "00012,3" << 10 << "   12,300кГ" << 1 << 12.3;
    QTest::newRow("two places dosing") << "0012.34" << 100 << "   12,340кГ" << 2 << 12.34;
    QTest::newRow("zero") << "0000000" << 10 << "    0,000кГ" << 0 << 0.0;
    QTest::newRow("no comma") << "0001234" << 10000 << " 1234,000кГ" << 0 << 1234.0;
    QTest::newRow("negative") << "-01,234" << 1000 << "   -1,234кГ" << 3 << -1.234;
    QTest::newRow("negative whole") << "-000012" << 100 << "  -12,000кГ" << 0 << -12.0;
  }
  void decScaleFromWeight() {
    QFETCH(QString, reply);
    QFETCH(int, decScale);
    QFETCH(QString, caption);
    QFETCH(int, decimals);
    QFETCH(double, value);
    ConsoleRig rig;
    ScriptedController controller;
    RunStartUp(rig, controller);
    rig.console->SetEvents(&rig.events);
    rig.events.Take();
    controller.weight = reply.toStdString();
    TickAndAnswer(rig, controller);
    QCOMPARE(rig.console->DecScale, decScale);
    QCOMPARE(Q(rig.WeightWPanel.caption), caption);
    const std::vector<ConsoleEvent> events = rig.events.Take();
    const auto weight = std::find_if(events.begin(), events.end(), [](const ConsoleEvent& e) {
      return e.kind == ConsoleEventKind::WeightRead;
    });
    QVERIFY(weight != events.end());
    QCOMPARE(weight->decimals, decimals);
    QCOMPARE(weight->value, value);
  }

  // A value that will not convert is reported; what was done before it stays done, the rest
  // of the intake is skipped and the request goes again at the next tick.
  void unconvertibleWeight() {
    ConsoleRig rig;
    ScriptedController controller;
    RunStartUp(rig, controller);
    TickAndAnswer(rig, controller);
    const QString shown = Q(rig.WeightWPanel.caption);
    rig.WghtParamDesignedCleanPanel.bevel = Bevel::Lowered;
    controller.weight = "01.2.34";
    QCOMPARE(TickAndAnswer(rig, controller), QStringList{"T0W"});
    QCOMPARE(rig.errors.messages.size(), std::size_t(1));
    QVERIFY(Q(rig.errors.messages[0]).contains("'1,2,34'"));
    QCOMPARE(rig.WghtParamDesignedCleanPanel.bevel, Bevel::Raised);
    QCOMPARE(rig.console->DecScale, 1);
    QCOMPARE(int(rig.console->DozaRun), 1);
    QCOMPARE(rig.WeightWPanel.colour, kColourWhite);  // colours not updated
    QCOMPARE(int(rig.console->WaitAnswer), 1);
    QCOMPARE(int(rig.console->SendLock), 0);
    QCOMPARE(Q(rig.WeightWPanel.caption), shown);
    // Each repeat is reported again; no alarm while the controller answers.
    QCOMPARE(TickAndAnswer(rig, controller), QStringList{"T0W"});
    QCOMPARE(rig.errors.messages.size(), std::size_t(2));
    QVERIFY(!rig.AvarTrmnlLabel.visible);
    // The failed replies left the dosing state on, and the second one, seeing it, had
    // already started a read cycle from the dose.
    QCOMPARE(int(rig.console->ReadCycleOn), 1);
    controller.weight = "001,000";
    QCOMPARE(TickAndAnswer(rig, controller), QStringList{"T0N"});
    QCOMPARE(int(rig.console->WaitAnswer), 0);
    QStringList sent;
    for (int i = 0; i < 4; ++i) sent << TickAndAnswer(rig, controller);
    QCOMPARE(sent, QStringList({"T0P", "T0F", "T0D", "T0W"}));
    QCOMPARE(Q(rig.WeightWPanel.caption), QString("    1,000кГ"));
  }

  void unconvertibleTotalInCycle_data() {
    QTest::addColumn<QString>("total");
    QTest::newRow("above 32 bits") << "2147483648";
    QTest::newRow("ten nines") << "9999999999";
  }
  void unconvertibleTotalInCycle() {
    QFETCH(QString, total);
    ConsoleRig rig;
    ScriptedController controller;
    controller.total = total.toStdString();
    QStringList sent;
    for (int i = 0; i < 6; ++i) sent << TickAndAnswer(rig, controller);
    QCOMPARE(sent, QStringList({"T0M", "T0J", "T0N", "T0P", "T0P", "T0P"}));
    QCOMPARE(rig.errors.messages.size(), std::size_t(3));
    QVERIFY(Q(rig.errors.messages[0]).contains("'" + total + "'"));
    QCOMPARE(Q(rig.WeightSsPanel.caption), QString("000"));
    controller.total = "2147483647";
    sent = TickAndAnswer(rig, controller);
    QCOMPARE(Q(rig.WeightSsPanel.caption), QString("2147483,647т"));
    QCOMPARE(TickAndAnswer(rig, controller), QStringList{"T0F"});
  }

  // A reply that arrives under a command's code decodes nothing but still confirms the
  // running state; the command's own reply comes under the weight request taken after it.
  void replyUnderCommandCode() {
    ConsoleRig rig;
    ScriptedController controller;
    RunStartUp(rig, controller);
    TickAndAnswer(rig, controller);
    QCOMPARE(Q(rig.WeightWPanel.caption), QString("   12,345кГ"));
    rig.console->WghtParamDesignedInPanelClick();
    controller.weight = "055,555";
    TickAndAnswer(rig, controller);  // the weight request; Пуск taken before its reply
    QCOMPARE(int(rig.console->ReqCode), int(CmdStart));
    QCOMPARE(Q(rig.WeightWPanel.caption), QString("   12,345кГ"));
    QCOMPARE(int(rig.console->WaitAnswer), 0);

    rig.Tick();
    QCOMPARE(Frames(rig.port.TakeWrites()), QStringList{"T0H"});
    QCOMPARE(rig.WghtParamDesignedInPanel.bevel, Bevel::Lowered);
    rig.port.Receive("099.999");
    QCOMPARE(Q(rig.WeightWPanel.caption), QString("   99,999кГ"));
    QCOMPARE(rig.WghtParamDesignedInPanel.bevel, Bevel::Raised);
    QCOMPARE(rig.WeightWPanel.colour, kColourAqua);
  }
};

QTEST_APPLESS_MAIN(TestIntake)
#include "tst_intake.moc"

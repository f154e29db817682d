#include <QtTest>
#include <functional>

#include "ScriptedController.h"

using namespace ormik;
using namespace ormik::testkit;
using fakes::ConsoleRig;
using fakes::FakeElement;

namespace {

// Every panel that shows a value from the controller, by the value's name.
std::vector<std::pair<QString, FakeElement*>> ValuePanels(ConsoleRig& rig) {
  return {{"weight", &rig.WeightWPanel},
          {"sum", &rig.WeightSPanel},
          {"total", &rig.WeightSsPanel},
          {"residual", &rig.WghtParamMinPanel},
          {"dose", &rig.WghtParamDozaPanel},
          {"limit", &rig.WghtParamMaxPanel},
          {"inf", &rig.InfPanel}};
}

QStringList Confirmed(ConsoleRig& rig) {
  QStringList names;
  for (const auto& [name, panel] : ValuePanels(rig)) {
    if (panel->confirmed) names << name;
  }
  return names;
}

const QStringList kAllValues = {"weight", "sum", "total", "residual", "dose", "limit", "inf"};

// The "all values confirmed" changes the console told, in order.
QList<bool> ConfirmedChanges(fakes::FakeConsoleEvents& events) {
  QList<bool> changes;
  for (const ConsoleEvent& e : events.Take()) {
    if (e.kind == ConsoleEventKind::ValuesConfirmed) changes << e.confirmed;
  }
  return changes;
}

// Polls the weight until the controller has been heard for a while.
void RunUntilPolling(ConsoleRig& rig, const ScriptedController& controller) {
  RunStartUp(rig, controller);
  for (int i = 0; i < 3; ++i) TickAndAnswer(rig, controller);
}

using LoseLine = std::function<void(ConsoleRig&, ScriptedController&)>;

}  // namespace

Q_DECLARE_METATYPE(LoseLine)

class TestQuality : public QObject {
  Q_OBJECT

 private slots:
  // Before the first read every value is the form's start text, unconfirmed; each turns
  // confirmed when its own reply has been shown, in the order of the read cycle.
  void startTextsGreyUntilRead() {
    ConsoleRig rig;
    rig.console->SetEvents(&rig.events);
    QVERIFY(Confirmed(rig).isEmpty());
    QVERIFY(!rig.console->AllConfirmed());
    ScriptedController controller;
    const QList<QPair<QString, QString>> steps = {
        {"T0M", "residual"}, {"T0J", "limit"}, {"T0N", "dose"},  {"T0P", "total"},
        {"T0F", "sum"},      {"T0D", "inf"},   {"T0W", "weight"}};
    QStringList expected;
    for (const auto& [frame, value] : steps) {
      QCOMPARE(TickAndAnswer(rig, controller), QStringList{frame});
      expected << value;
      QCOMPARE(Confirmed(rig).size(), expected.size());
      for (const QString& name : expected)
        QVERIFY2(Confirmed(rig).contains(name), qPrintable(name));
    }
    QVERIFY(rig.console->AllConfirmed());
    // Told once, when the last served value (the weight) was read.
    QCOMPARE(ConfirmedChanges(rig.events), QList<bool>{true});
  }

  // Each way of losing the line: every value turns grey at once and "all confirmed" is
  // withdrawn; the requests after the line is back read every value again, and the panels
  // are normal once each is read.
  void lostLineAndReadAgain_data() {
    QTest::addColumn<LoseLine>("loseLine");
    QTest::addColumn<QStringList>("wireAfterwards");
    const QStringList fullCycle = {"T0M", "T0J", "T0N", "T0P", "T0F", "T0D"};

    // No reply within 5 s while the weight was polled: the time-out already restarts the
    // read cycle from its first step, so nothing more is asked for.
    QTest::newRow("reply time-out while the weight is polled")
        << LoseLine([](ConsoleRig& rig, ScriptedController& controller) {
             controller.silent = true;
             for (int i = 0; i < 60 && !rig.AvarTrmnlLabel.visible; ++i) {
               TickAndAnswer(rig, controller);
             }
             QVERIFY(rig.AvarTrmnlLabel.visible);
           })
        << (fullCycle + QStringList{"T0W", "T0W"});

    // A time-out in the middle of a read cycle: the step is sent again and the cycle goes
    // on; the values read before the loss are read again in a cycle of their own.
    QTest::newRow("reply time-out inside the read cycle")
        << LoseLine([](ConsoleRig& rig, ScriptedController& controller) {
             rig.console->WeightHeadPanelClick();
             QStringList sent;
             for (int i = 0; i < 4; ++i) sent << TickAndAnswer(rig, controller);
             // The weight reply takes the header's cycle's first step: it reads from Предел.
             QCOMPARE(sent, QStringList({"T0W", "T0J", "T0N", "T0P"}));
             controller.silent = true;
             for (int i = 0; i < 60 && !rig.AvarTrmnlLabel.visible; ++i) {
               TickAndAnswer(rig, controller);
             }
             QVERIFY(rig.AvarTrmnlLabel.visible);
           })
        << (QStringList{"T0F"} + fullCycle + QStringList{"T0W"});

    // The adapter pulled while the weight was polled and plugged back into a controller
    // that restarted: every write fails meanwhile, so no time-out restarts the cycle. The
    // first reply after it asks for a read cycle, as a click on the weight header does.
    QTest::newRow("adapter unplugged and plugged back")
        << LoseLine([](ConsoleRig& rig, ScriptedController& controller) {
             rig.port.open = false;
             rig.console->LineLost();
             rig.port.failWrites = true;
             controller.silent = true;
             for (int i = 0; i < 30; ++i) TickAndAnswer(rig, controller);
             QVERIFY(rig.AvarTrmnlLabel.visible);
             rig.port.failWrites = false;
             controller.sum = "000000,000";
           })
        << (QStringList{"T0W"} + fullCycle + QStringList{"T0W"});

    // Another port chosen: another controller may be behind it.
    QTest::newRow("another device chosen")
        << LoseLine([](ConsoleRig& rig, ScriptedController& controller) {
             rig.console->LineReplaced();
             controller.sum = "000000,000";
           })
        << (QStringList{"T0W"} + fullCycle + QStringList{"T0W"});
  }

  void lostLineAndReadAgain() {
    QFETCH(LoseLine, loseLine);
    QFETCH(QStringList, wireAfterwards);
    ConsoleRig rig;
    rig.console->SetEvents(&rig.events);
    ScriptedController controller;
    controller.sum = "000700,000";
    RunUntilPolling(rig, controller);
    QCOMPARE(Q(rig.WeightSPanel.caption), QString("  700,00кГ"));
    QCOMPARE(Confirmed(rig), kAllValues);
    QCOMPARE(ConfirmedChanges(rig.events), QList<bool>{true});

    loseLine(rig, controller);
    if (QTest::currentTestFailed()) return;
    QVERIFY(Confirmed(rig).isEmpty());
    QVERIFY(!rig.console->AllConfirmed());
    QCOMPARE(ConfirmedChanges(rig.events), QList<bool>{false});
    // The values are kept as they were, only marked.
    QCOMPARE(Q(rig.WghtParamDozaPanel.caption), QString("   10,000"));

    controller.silent = false;
    QStringList sent;
    for (int i = 0; i < wireAfterwards.size(); ++i) sent << TickAndAnswer(rig, controller);
    QCOMPARE(sent, wireAfterwards);
    QCOMPARE(Confirmed(rig), kAllValues);
    QVERIFY(rig.console->AllConfirmed());
    QCOMPARE(ConfirmedChanges(rig.events), QList<bool>{true});
    QCOMPARE(Q(rig.WeightSPanel.caption),
             controller.sum == "000000,000" ? QString("    0,00кГ") : QString("  700,00кГ"));
    QVERIFY(!rig.console->LineLostSinceReply());
    QCOMPARE(rig.WeightHeadPanel.bevel, Bevel::Raised);
  }

  // A parameter written is shown grey until the read cycle after the write reads it back;
  // the line was not lost, so observers are not told that values are unconfirmed.
  void writtenParameterGreyUntilReadBack() {
    ConsoleRig rig;
    rig.console->SetEvents(&rig.events);
    ScriptedController controller;
    RunUntilPolling(rig, controller);
    rig.events.Take();
    rig.console->ParamText = "01200";
    rig.console->PendCmd = WriteDoza;
    QCOMPARE(TickAndAnswer(rig, controller), QStringList{"T0W"});
    QVERIFY(rig.WghtParamDozaPanel.confirmed);
    QCOMPARE(TickAndAnswer(rig, controller), QStringList({"T0L", "01200     "}));
    QVERIFY(!rig.WghtParamDozaPanel.confirmed);
    QVERIFY(rig.WghtParamMinPanel.confirmed && rig.WeightWPanel.confirmed);
    controller.doza = "012,000";
    QStringList sent;
    for (int i = 0; i < 3; ++i) sent << TickAndAnswer(rig, controller);
    QCOMPARE(sent, QStringList({"T0J", "T0N", "T0P"}));
    QVERIFY(rig.WghtParamDozaPanel.confirmed);
    QCOMPARE(Q(rig.WghtParamDozaPanel.caption), QString("   12,000"));
    QVERIFY(ConfirmedChanges(rig.events).isEmpty());
  }

  // The operator's entry is shown at once, before its write goes out: grey from then on.
  void enteredParameterGreyBeforeItsWriteGoesOut() {
    ConsoleRig rig;
    ScriptedController controller;
    RunUntilPolling(rig, controller);
    QVERIFY(rig.WghtParamDozaPanel.confirmed);
    rig.console->WghtParamDesignedDozaPanelClick();
    rig.WghtParamEdit.caption = "1200";
    rig.console->WghtParamEditKeyUp(kKeyEnter);
    QCOMPARE(int(rig.console->PendCmd), int(WriteDoza));
    QVERIFY(!rig.WghtParamDozaPanel.confirmed);
    QVERIFY(rig.WghtParamMinPanel.confirmed);
  }

  // The link panel's note counts the seconds since the last reply (since the first request
  // before any), from one second on, and goes at the next reply.
  void silenceNote_data() {
    QTest::addColumn<int>("silentMs");
    QTest::addColumn<QString>("note");
    QTest::newRow("a reply late by 0,9 s") << 900 << QString();
    QTest::newRow("one second") << 1000 << QString("Нет ответа 1 с");
    QTest::newRow("past the time-out") << 7000 << QString("Нет ответа 7 с");
    QTest::newRow("through several resends") << 16400 << QString("Нет ответа 16 с");
  }

  void silenceNote() {
    QFETCH(int, silentMs);
    QFETCH(QString, note);
    for (const bool afterReplies : {false, true}) {
      ConsoleRig rig;
      ScriptedController controller;
      if (afterReplies) RunUntilPolling(rig, controller);
      QVERIFY(rig.statusBar.linkNote.empty());
      controller.silent = true;
      // Silence counts from the latest reply, or from the first request before any.
      const std::int64_t lastReplyAt = rig.clock.ms.load();
      TickAndAnswer(rig, controller);
      const std::int64_t since = afterReplies ? lastReplyAt : rig.clock.ms.load();
      while (rig.clock.ms - since < silentMs) TickAndAnswer(rig, controller);
      QCOMPARE(Q(rig.statusBar.linkNote), note);
      controller.silent = false;
      for (int i = 0; i < 80 && !rig.statusBar.linkNote.empty(); ++i) {
        TickAndAnswer(rig, controller);
      }
      QVERIFY(rig.statusBar.linkNote.empty());
    }
  }

  // The message of a value that does not convert names the value, the reply it came in
  // and the request it answered, and says what to do.
  void conversionErrorNamesValueAndReply_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("request");
    QTest::newRow("Остаток") << "min"
                             << "01,2,34"
                             << "«Остаток»"
                             << "«T0M»";
    QTest::newRow("Итог beyond 32 bits") << "total"
                                         << "9999999999"
                                         << "«Итог»"
                                         << "«T0P»";
    QTest::newRow("Сумма") << "sum"
                           << "0001.2.34,"
                           << "«Сумма»"
                           << "«T0F»";
    QTest::newRow("Текущий вес") << "weight"
                                 << "1.2.345"
                                 << "«Текущий вес»"
                                 << "«T0W»";
  }

  void conversionErrorNamesValueAndReply() {
    QFETCH(QString, field);
    QFETCH(QString, reply);
    QFETCH(QString, value);
    QFETCH(QString, request);
    ConsoleRig rig;
    ScriptedController controller;
    std::string* target = field == "min"     ? &controller.min
                          : field == "total" ? &controller.total
                          : field == "sum"   ? &controller.sum
                                             : &controller.weight;
    *target = reply.toStdString();
    for (int i = 0; i < 10 && rig.errors.messages.empty(); ++i) TickAndAnswer(rig, controller);
    QVERIFY(!rig.errors.messages.empty());
    const QString message = Q(rig.errors.messages.front());
    QVERIFY2(message.contains(value), qPrintable(message));
    QVERIFY2(message.contains("«" + reply + "»"), qPrintable(message));
    QVERIFY2(message.contains(request), qPrintable(message));
    QVERIFY2(message.contains("проверьте"), qPrintable(message));
  }
};

QTEST_GUILESS_MAIN(TestQuality)
#include "tst_quality.moc"

// An acknowledgement silences the rest of its episode's beeps and nothing else: the real
// console on fakes in simulated time, its bell through the gate to a fake speaker.
#include <QtTest>

#include "AlarmBeepGate.h"
#include "ConsoleEventsFanOut.h"
#include "ScriptedController.h"

using namespace ormik;
using namespace ormik::testkit;
using fakes::ConsoleRig;

namespace {

// The console's bell goes through the gate to the rig's fake beeper (the speaker); the
// board observes the console beside the rig's own event list.
struct GatedRig : ConsoleRig {
  AlarmBoard board;
  AlarmBeepGate gate{beeper, board};
  ConsoleEventsFanOut observers;

  GatedRig() {
    console.reset();  // the old console lets go of the port before the new one takes it
    console = std::make_unique<TFrmMainWght>(elements, port, clock, gate, errors);
    observers.Add(events);
    observers.Add(board);
    console->SetEvents(&observers);
  }
};

// What one run did: the speaker's beeps, the frames on the wire and the banner, per phase.
struct Run {
  QList<int> beeps;
  QStringList frames;
  QList<bool> banner;
};

// Alarm 5 stands for ten ticks, the operator acknowledging after `ackAfterTicks` of them
// (never when negative); then replies clear it, then it stands again for ten ticks.
Run Play(int ackAfterTicks) {
  GatedRig rig;
  ScriptedController controller;
  RunStartUp(rig, controller);
  Run run;
  const auto phase = [&](const std::string& weight, int ticks, int ackAt) {
    controller.weight = weight;
    const int before = rig.beeper.beeps;
    for (int i = 0; i < ticks; ++i) {
      if (i == ackAt) rig.board.AcknowledgeAll();
      run.frames << TickAndAnswer(rig, controller);
    }
    run.beeps << rig.beeper.beeps - before;
    run.banner << rig.AvarTrmnlLabel.visible;
  };
  phase("A5,0000", 10, ackAfterTicks);
  phase("012,345", 10, -1);
  phase("A5,0000", 10, -1);
  return run;
}

}  // namespace

class TstAlarmBeepGate : public QObject {
  Q_OBJECT

 private slots:
  void acknowledgementSilencesItsEpisodeOnly_data() {
    QTest::addColumn<int>("ackAfterTicks");
    QTest::addColumn<bool>("silencedEarly");
    QTest::newRow("never acknowledged") << -1 << false;
    // Before the tick that rings the first alarm reply's burst.
    QTest::newRow("acknowledged at once") << 1 << true;
    QTest::newRow("acknowledged after the first burst") << 2 << true;
  }
  void acknowledgementSilencesItsEpisodeOnly() {
    QFETCH(int, ackAfterTicks);
    QFETCH(bool, silencedEarly);
    const Run unacknowledged = Play(-1);
    const Run run = Play(ackAfterTicks);
    // The unacknowledged standing alarm beeps a burst for each alarm reply.
    QVERIFY(unacknowledged.beeps[0] >= 4 * kBeepBurst);
    if (silencedEarly) {
      // Only what rang before the acknowledgement: at most the first burst.
      QVERIFY2(run.beeps[0] <= (ackAfterTicks == 1 ? 0 : kBeepBurst),
               qPrintable(QString::number(run.beeps[0])));
    } else {
      QCOMPARE(run.beeps[0], unacknowledged.beeps[0]);
    }
    // The replies of the second phase raise nothing; its first tick rings the last alarm
    // reply's burst, which belongs to the first episode.
    QCOMPARE(unacknowledged.beeps[1], kBeepBurst);
    QCOMPARE(run.beeps[1], silencedEarly ? 0 : kBeepBurst);
    // The same alarm again after it cleared is a new episode: it sounds in full.
    QCOMPARE(run.beeps[2], unacknowledged.beeps[2]);
    // The banner stands while the fault stands, and the wire is the same frame for frame.
    QCOMPARE(run.banner, (QList<bool>{true, false, true}));
    QCOMPARE(run.frames, unacknowledged.frames);
  }

  void theGatePassesEveryBeepWithNothingAcknowledged() {
    fakes::FakeBeeper speaker;
    AlarmBoard board;
    AlarmBeepGate gate(speaker, board);
    gate.Beep();
    ConsoleEvent raised;
    raised.kind = ConsoleEventKind::AlarmRaised;
    raised.code = 8;
    board.Report(raised);
    gate.Beep();
    board.AcknowledgeAll();
    gate.Beep();
    QCOMPARE(speaker.beeps, 2);
  }
};

QTEST_MAIN(TstAlarmBeepGate)
#include "tst_alarmbeepgate.moc"

// Status bit 5 from the real console on fakes: set once every served value has been read,
// cleared while the line is lost, while the value registers keep the last values.

#include <QtTest>
#include <cmath>
#include <functional>

#include "ScaleRegisters.h"
#include "ScriptedController.h"

using namespace ormik;
using namespace ormik::testkit;
using fakes::ConsoleRig;

namespace {

struct FakeSteadyClock : SteadyClock {
  std::int64_t now = 1000;
  std::int64_t NowMs() override { return now; }
};

using LoseLine = std::function<void(ConsoleRig&, ScriptedController&)>;

}  // namespace

Q_DECLARE_METATYPE(LoseLine)

class TestModbusQuality : public QObject {
  Q_OBJECT

 private slots:
  void confirmedBit_data() {
    QTest::addColumn<LoseLine>("loseLine");
    QTest::newRow("reply time-out") << LoseLine([](ConsoleRig& rig, ScriptedController& c) {
      c.silent = true;
      for (int i = 0; i < 60 && !rig.AvarTrmnlLabel.visible; ++i) TickAndAnswer(rig, c);
    });
    QTest::newRow("adapter unplugged") << LoseLine([](ConsoleRig& rig, ScriptedController& c) {
      rig.port.open = false;
      rig.console->LineLost();
      rig.port.failWrites = true;
      c.silent = true;
      for (int i = 0; i < 10; ++i) TickAndAnswer(rig, c);
      rig.port.failWrites = false;
    });
  }

  void confirmedBit() {
    QFETCH(LoseLine, loseLine);
    FakeSteadyClock clock;
    ScaleRegisters registers(clock);
    ConsoleRig rig;
    rig.console->SetEvents(&registers);
    const auto confirmed = [&] { return (registers.map().At(kRegStatus) & kStatusConfirmed) != 0; };
    QVERIFY(!confirmed());

    ScriptedController controller;
    controller.sum = "000700,000";
    RunStartUp(rig, controller);
    TickAndAnswer(rig, controller);  // the first weight
    QVERIFY(confirmed());
    QCOMPARE(registers.map().Float(kRegSumKg), 700.0f);

    loseLine(rig, controller);
    QVERIFY(!confirmed());
    // The registers keep the last values read.
    QCOMPARE(registers.map().Float(kRegSumKg), 700.0f);
    QCOMPARE(registers.map().Float(kRegWeightKg), 12.345f);

    // A restarted controller: the bit comes back only with the sum read again.
    controller.silent = false;
    controller.sum = "000000,000";
    for (int i = 0; i < 20 && !confirmed(); ++i) TickAndAnswer(rig, controller);
    QVERIFY(confirmed());
    QCOMPARE(registers.map().Float(kRegSumKg), 0.0f);
  }
};

QTEST_GUILESS_MAIN(TestModbusQuality)
#include "tst_modbusquality.moc"

// The state topic's "confirmed" from the real console on fakes: false until every value
// has been read, false again from a lost line, each change published at once.

#include <QtTest>

#include "Payloads.h"
#include "ScaleState.h"
#include "ScriptedController.h"

using namespace ormik;
using namespace ormik::testkit;
using fakes::ConsoleRig;

namespace {

// Feeds the tracker as the publisher does and keeps what each event changed.
struct TrackerFeed : ConsoleEvents {
  ScaleStateTracker tracker;
  std::vector<StateChange> changes;
  void Report(const ConsoleEvent& event) override { changes.push_back(tracker.Apply(event)); }
  std::string Payload() const { return StatePayload(tracker.state(), {0, 0}); }
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

class TestNetworkQuality : public QObject {
  Q_OBJECT

 private slots:
  void confirmedInState_data() {
    QTest::addColumn<bool>("unplug");
    QTest::newRow("reply time-out") << false;
    QTest::newRow("adapter unplugged") << true;
  }

  void confirmedInState() {
    QFETCH(bool, unplug);
    TrackerFeed feed;
    ConsoleRig rig;
    rig.console->SetEvents(&feed);
    ScriptedController controller;
    QVERIFY(Contains(feed.Payload(), "\"confirmed\":false"));

    RunStartUp(rig, controller);
    TickAndAnswer(rig, controller);  // the first weight
    QVERIFY2(Contains(feed.Payload(), "\"confirmed\":true"), feed.Payload().c_str());

    feed.changes.clear();
    controller.silent = true;
    if (unplug) {
      rig.port.open = false;
      rig.console->LineLost();
    } else {
      for (int i = 0; i < 60 && !rig.AvarTrmnlLabel.visible; ++i) TickAndAnswer(rig, controller);
    }
    QVERIFY(Contains(feed.Payload(), "\"confirmed\":false"));
    // Published at once, not held back as a weight would be.
    QVERIFY(std::find(feed.changes.begin(), feed.changes.end(), StateChange::Other) !=
            feed.changes.end());
    // The values stay as last read.
    QVERIFY2(Contains(feed.Payload(), "\"weight_kg\":12.345"), feed.Payload().c_str());

    controller.silent = false;
    for (int i = 0; i < 80 && Contains(feed.Payload(), "\"confirmed\":false"); ++i) {
      TickAndAnswer(rig, controller);
    }
    QVERIFY(Contains(feed.Payload(), "\"confirmed\":true"));
  }
};

QTEST_GUILESS_MAIN(TestNetworkQuality)
#include "tst_networkquality.moc"

/*
 * Drives the simulated dosing controller with request bytes and simulated time, and compares its
 * replies and process state with exact values. Each test builds a fresh model with the round rates
 * of DemoSettings() and moves it on with Advance(ms), so nothing waits in real time. Requests are
 * T0 and a letter, some with a field after it. Tests go through Ask() where one reply is expected,
 * and call Receive() where they count replies or need only the effect.
 */
#include <QTest>
#include <vector>

#include "ControllerModel.h"

using ormik::sim::ControllerModel;

namespace {

// The inlet closes at 10 - 1 = 9 kg and the last kilogram lands while settling. With a limit of 0
// dosing goes on from batch to batch, which queuedBatchesWeighWhatWasQueued relies on.
ControllerModel::Params DemoParams() {
  ControllerModel::Params p;
  p.residualKg = 1.0;
  p.doseKg = 10.0;
  p.limitKg = 0;
  return p;
}

// At these rates a 10 kg batch takes 900 ms to fill to 9 kg, 500 ms to settle and 500 ms to empty.
ControllerModel::Settings DemoSettings() {
  ControllerModel::Settings s;
  s.fillRateKgPerS = 10.0;
  s.emptyRateKgPerS = 20.0;
  s.settleMs = 500;
  return s;
}

// Anything but exactly one reply becomes a text such as "<0 replies>", so a failed comparison
// shows the count and front() is not called on an empty list.
std::string Ask(ControllerModel& c, const std::string& request) {
  const auto replies = c.Receive(request);
  return replies.size() == 1 ? replies.front() : "<" + std::to_string(replies.size()) + " replies>";
}

}  // namespace

class TstControllerModel : public QObject {
  Q_OBJECT

 private slots:
  void answersEachRequestInItsFormat_data() {
    QTest::addColumn<QString>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("Остаток") << "T0M" << QByteArray("000,500");
    QTest::newRow("Предел") << "T0J" << QByteArray("0000012");
    QTest::newRow("Доза") << "T0N" << QByteArray("012,340");
    QTest::newRow("total in kg") << "T0P" << QByteArray("0000000012");
    QTest::newRow("sum") << "T0F" << QByteArray("0000012,34");
    // The length is given because the bytes hold zeros: without it QByteArray would end at the
    // first one.
    QTest::newRow("auxiliary bytes: stopped, gates shut, no alarm, one batch")
        << "T0D" << QByteArray("\0\0\0\0\0\1\0\0\0\0", 10);
    QTest::newRow("weight while stopped") << "T0W" << QByteArray("003,250");
    QTest::newRow("zero answers like weight") << "T0O" << QByteArray("000,000");
    QTest::newRow("stop answers like weight") << "T0G" << QByteArray("003,250");
    // The field is ten characters, digits filled up with spaces; the answer is the weight, not the
    // value written.
    QTest::newRow("write answers like weight") << "T0K00150     " << QByteArray("003,250");
  }
  void answersEachRequestInItsFormat() {
    QFETCH(QString, request);
    QFETCH(QByteArray, reply);
    ControllerModel::Params params;
    params.residualKg = 0.5;
    params.doseKg = 12.34;
    params.limitKg = 12;
    ControllerModel c(DemoSettings(), params);
    c.Start();
    // 12.34 kg is past the limit of 12, so dosing ends after one batch and the rest of the minute
    // changes nothing.
    c.Advance(60000);  // one batch reaches the limit
    c.SetWeightKg(3.25);
    QCOMPARE(QByteArray::fromStdString(Ask(c, request.toStdString())), reply);
  }

  // The decimal mark tells the state: a point while dosing, a comma while stopped. T0H and T0G act
  // before their reply is made, so it already carries the new mark.
  void weightCarriesAPointWhileDosing() {
    ControllerModel c(DemoSettings(), DemoParams());
    QCOMPARE(Ask(c, "T0W"), std::string("000,000"));
    QCOMPARE(Ask(c, "T0H"), std::string("000.000"));
    c.Advance(250);
    QCOMPARE(Ask(c, "T0W"), std::string("002.500"));
    QCOMPARE(Ask(c, "T0G"), std::string("002,500"));
    c.Advance(250);
    QCOMPARE(Ask(c, "T0W"), std::string("002,500"));
  }

  void aBatchFillsSettlesEmptiesAndCounts() {
    ControllerModel c(DemoSettings(), DemoParams());
    c.Start();
    QVERIFY(c.InletOpen());
    c.Advance(900);  // 9 kg: the inlet closes a residual below the dose
    QCOMPARE(c.WeightKg(), 9.0);
    QCOMPARE(c.phase(), ControllerModel::Phase::Settling);
    QVERIFY(!c.InletOpen() && !c.OutletOpen());
    c.Advance(500);  // the material in flight lands
    QCOMPARE(c.WeightKg(), 10.0);
    QVERIFY(c.OutletOpen());
    // The batch lies on the scale but is not in the sum yet: it counts once emptied.
    QCOMPARE(c.SumKg(), 0.0);
    c.Advance(500);  // 20 kg/s empties 10 kg in half a second
    QCOMPARE(c.WeightKg(), 0.0);
    QCOMPARE(c.SumKg(), 10.0);
    QCOMPARE(c.TotalKg(), 10.0);
    QCOMPARE(c.Batches(), 1);
    QVERIFY(c.InletOpen());  // the next batch begins
    QCOMPARE(Ask(c, "T0F"), std::string("0000010,00"));
    QCOMPARE(Ask(c, "T0P"), std::string("0000000010"));
  }

  // Queued batch weights stand in for Доза one batch each, in order; then Доза again.
  void queuedBatchesWeighWhatWasQueued() {
    ControllerModel c(DemoSettings(), DemoParams());
    c.QueueBatchKg(10.2);
    c.QueueBatchKg(9.9);
    c.Start();
    std::vector<double> sums;
    // Steps of 10 ms are far shorter than a batch, so the sum is read before the next batch adds
    // to it. The bound, 100 s of simulated time, ends the loop if batches stop counting.
    for (int step = 0; step < 10000 && c.Batches() < 3; ++step) {
      const int before = c.Batches();
      c.Advance(10);
      if (c.Batches() > before) sums.push_back(c.SumKg());
    }
    QCOMPARE(sums.size(), std::size_t(3));
    QCOMPARE(sums[0], 10.2);
    QCOMPARE(sums[1], 10.2 + 9.9);
    QCOMPARE(sums[2], 10.2 + 9.9 + 10.0);
  }

  void theLimitEndsDosing() {
    ControllerModel c(DemoSettings(), DemoParams());
    c.params().limitKg = 25;
    c.Start();
    c.Advance(60000);
    // The limit ends dosing between batches, not within one: 10 and 20 are below 25, so a third
    // batch runs and the sum is 30.
    QCOMPARE(c.Batches(), 3);
    QCOMPARE(c.SumKg(), 30.0);
    QVERIFY(!c.Dosing());
    c.Start();
    QVERIFY(!c.Dosing());  // nothing left to dose until the sum is zeroed
    c.Receive("T0B");
    QCOMPARE(c.SumKg(), 0.0);
    QCOMPARE(c.TotalKg(), 0.0);
    c.Start();
    QVERIFY(c.Dosing());
  }

  void zeroActsOnlyWhileStopped() {
    ControllerModel c(DemoSettings(), DemoParams());
    c.Receive("T0H");
    c.Advance(300);
    // Ignored while dosing, so the 3 kg filled in 300 ms stay; after T0G the same request zeroes
    // them.
    c.Receive("T0O");
    QCOMPARE(c.WeightKg(), 3.0);
    c.Receive("T0G");
    c.Receive("T0O");
    QCOMPARE(c.WeightKg(), 0.0);
  }

  // Остаток and Доза are written in hundredths of a kilogram, 00150 for 1.50, but Предел in whole
  // kilograms, 00500 for 500.
  void parameterWritesChangeTheParameters_data() {
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("reply");
    QTest::newRow("Остаток 1.50") << "T0K00150     "
                                  << "T0M"
                                  << "001,500";
    QTest::newRow("Доза 250.75") << "T0L25075     "
                                 << "T0N"
                                 << "250,750";
    QTest::newRow("Предел 500") << "T0I00500     "
                                << "T0J"
                                << "0000500";
    QTest::newRow("not a number: kept") << "T0L01.50     "
                                        << "T0N"
                                        << "010,000";
  }
  void parameterWritesChangeTheParameters() {
    QFETCH(QString, write);
    QFETCH(QString, read);
    QFETCH(QString, reply);
    ControllerModel c(DemoSettings(), DemoParams());
    // A write whose value is not taken is still answered, so this holds for the last row too.
    QCOMPARE(c.Receive(write.toStdString()).size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(Ask(c, read.toStdString())), reply);
  }

  void requestsAreTakenFromAByteStream() {
    ControllerModel c(DemoSettings(), DemoParams());
    QVERIFY(c.Receive("T").empty());
    QVERIFY(c.Receive("0K001").empty());  // a write is answered once its field is complete
    // Completes the ten-character field begun by "001" and leaves T0 waiting for its letter in the
    // next call.
    QCOMPARE(c.Receive("50     T0").size(), std::size_t{1});
    QCOMPARE(c.Receive("W").size(), std::size_t{1});
    QCOMPARE(c.params().residualKg, 1.5);
    QCOMPARE(c.Receive("xx\x01T0XT0M").size(), std::size_t{1});  // noise and unknown letters
    QVERIFY(c.Receive("T1W").empty());                           // another address
    // The unknown letter X and the request to address 1 are not logged, just as they are not
    // answered.
    QCOMPARE(c.RequestLog(), std::string("KWM"));
  }

  void alarmsReplaceReplies_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<char>("second");
    // The second character is '0' + code, so 10 and 11 give ':' and ';', which follow '9' in
    // ASCII.
    for (int code = 1; code <= 11; ++code) {
      QTest::addRow("code %d", code) << code << static_cast<char>('0' + code);
    }
  }
  void alarmsReplaceReplies() {
    QFETCH(int, code);
    QFETCH(char, second);
    ControllerModel c(DemoSettings(), DemoParams());
    c.SetAlarm(code);
    // Two replies of different length, 7 and 10 characters: an alarm keeps the length of the reply
    // it replaces.
    for (const char* request : {"T0W", "T0F"}) {
      const std::string reply = Ask(c, request);
      QCOMPARE(reply.size(), ControllerModel::ReplyLength(request[2]));
      QCOMPARE(reply[0], 'A');
      QCOMPARE(reply[1], second);
    }
    c.SetAlarm(0);
    QCOMPARE(Ask(c, "T0W"), std::string("000,000"));
    // The next reply uses this alarm up, so the second T0W gets a weight again.
    c.SetAlarmOnce(code);
    QCOMPARE(Ask(c, "T0W")[0], 'A');
    QCOMPARE(Ask(c, "T0W"), std::string("000,000"));
    QCOMPARE(static_cast<int>(Ask(c, "T0D")[3]), code);  // the auxiliary bytes keep the last alarm
  }
};

QTEST_APPLESS_MAIN(TstControllerModel)
#include "tst_controllermodel.moc"

#include <QtTest>
#include <tuple>

#include "JournalFormat.h"
#include "JournalJson.h"
#include "JournalRules.h"
#include "RecordText.h"
#include "ScriptedController.h"
#include "SumReading.h"

using namespace ormik;
using namespace ormik::testkit;

namespace {

struct RecordingSink : JournalSink {
  std::vector<JournalRecord> records;
  void Append(JournalRecord record) override { records.push_back(std::move(record)); }

  std::vector<JournalRecord> OfKind(const std::string& kind) const {
    std::vector<JournalRecord> found;
    for (const auto& r : records) {
      if (r.kind == kind) found.push_back(r);
    }
    return found;
  }
  QStringList Kinds() const {
    QStringList kinds;
    for (const auto& r : records) kinds << QString::fromStdString(r.kind);
    return kinds;
  }
};

QString Text(const JournalRecord& r, const char* key) {
  const JournalValue* v = r.Find(key);
  if (v == nullptr) return QStringLiteral("<missing>");
  if (std::holds_alternative<std::monostate>(*v)) return QStringLiteral("null");
  if (const auto* s = std::get_if<std::string>(v)) return QString::fromStdString(*s);
  if (const auto* b = std::get_if<bool>(v)) return *b ? "true" : "false";
  if (const auto* i = std::get_if<std::int64_t>(v)) return QString::number(*i);
  return QString::number(std::get<double>(*v), 'f', 3);
}

double Number(const JournalRecord& r, const char* key) {
  return std::get<double>(*r.Find(key));
}

// The batch and baseline records, one line each.
QStringList SumRecords(const RecordingSink& sink) {
  QStringList found;
  for (const auto& r : sink.records) {
    if (r.kind == "batch") {
      found << QStringLiteral("batch %1 %2 %3 %4 %5")
                   .arg(Text(r, "net_kg"), Text(r, "sum_before_kg"), Text(r, "sum_after_kg"),
                        Text(r, "after_gap"), Text(r, "unobserved"));
    } else if (r.kind == "sum_baseline") {
      found << QStringLiteral("baseline %1 %2 %3")
                   .arg(Text(r, "sum_kg"), Text(r, "sum_before_kg"), Text(r, "reason"));
    }
  }
  return found;
}

// Who sits at the console in these tests.
struct FakeIdentity : OperatorIdentitySource {
  OperatorIdentity who{"operator", "Иванов Пётр", "scale-pc"};
  OperatorIdentity Current() const override { return who; }
};

// The real console reporting to the rules, on fakes, started up against a scripted controller.
struct ConsoleRulesRig {
  fakes::ConsoleRig rig;
  fakes::FakeWallClock wall{rig.clock};
  RecordingSink sink;
  JournalRules rules{sink, wall};
  ScriptedController controller;

  ConsoleRulesRig() {
    rig.console->SetEvents(&rules);
    RunStartUp(rig, controller);
  }
  std::tuple<fakes::ConsoleRig&, RecordingSink&, ScriptedController&> parts() {
    return {rig, sink, controller};
  }
};

// The rules fed with events directly, in simulated time (100 ms an event).
struct RulesRig {
  fakes::FakeClock clock;
  fakes::FakeWallClock wall{clock};
  RecordingSink sink;
  FakeIdentity identity;
  JournalRules rules{sink, wall, identity};

  void Feed(ConsoleEventKind kind, double value = 0.0, std::uint8_t code = 0,
            AlarmCause cause = AlarmCause::None) {
    clock.ms += kTickIntervalMs;
    ConsoleEvent e;
    e.kind = kind;
    e.value = value;
    e.code = code;
    e.cause = cause;
    rules.Report(e);
  }
  // Tokens: a number is a sum reading; "A<code>" an alarm reply, "T" a time-out, "F" a
  // failed write; "R" an accepted reply; "D"/"S" a weight read while dosing / stopped;
  // "X" a clean program stop; "~<ms>" time passing.
  void Script(const QString& script) {
    for (const QString& token : script.split(' ', Qt::SkipEmptyParts)) {
      if (token.startsWith('A')) {
        Feed(ConsoleEventKind::AlarmRaised, 0, std::uint8_t(token.mid(1).toInt()),
             AlarmCause::Reply);
      } else if (token == "T") {
        Feed(ConsoleEventKind::AlarmRaised, 0, kAlarmReceive, AlarmCause::Timeout);
      } else if (token == "F") {
        Feed(ConsoleEventKind::AlarmRaised, 0, kAlarmTransmit, AlarmCause::WriteFailure);
      } else if (token == "R") {
        Feed(ConsoleEventKind::ReplyAccepted);
      } else if (token == "D" || token == "S") {
        clock.ms += kTickIntervalMs;
        ConsoleEvent e;
        e.kind = ConsoleEventKind::WeightRead;
        e.dosing = token == "D";
        rules.Report(e);
      } else if (token == "X") {
        rules.ProgramStopped();
      } else if (token.startsWith('~')) {
        clock.ms += token.mid(1).toInt();
      } else {
        Feed(ConsoleEventKind::SumRead, token.toDouble());
      }
    }
  }
};

}  // namespace

class TestJournalRules : public QObject {
  Q_OBJECT

 private slots:
  void batchDetection_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("batches");  // net, before, after, after_gap

    QTest::newRow("first reading after start is the baseline") << "12.5" << QStringList{};
    QTest::newRow("0.01 from zero is a batch")
        << "0 0.01" << QStringList{"0.010 0.000 0.010 false"};
    QTest::newRow("0.01 from 100 is a batch")
        << "100 100.01" << QStringList{"0.010 100.000 100.010 false"};
    // 123.46 - 123.45 is 0.00999999999999 as a double: no batch, as the console sees it.
    QTest::newRow("0.01 from 123.45 is not") << "123.45 123.46" << QStringList{};
    QTest::newRow("0.009 is not") << "0 0.009" << QStringList{};
    QTest::newRow("growth is measured from the previous reading")
        << "10 10.005 10.011" << QStringList{};
    QTest::newRow("unchanged sum") << "20 20 20" << QStringList{};
    QTest::newRow("a fall only sets a new baseline")
        << "50 0 10 10" << QStringList{"10.000 0.000 10.000 false"};
    // What was dosed between the zeroing and the reading is the sum itself.
    QTest::newRow("a fall to a sum above zero: dosed since the zeroing")
        << "50 20 30" << QStringList{"20.000 0.000 20.000 true", "10.000 20.000 30.000 false"};
    QTest::newRow("zeroed and dosed while the link was down")
        << "500 T ~5000 T R 150 160"
        << QStringList{"150.000 0.000 150.000 true", "10.000 150.000 160.000 false"};
    QTest::newRow("several batches")
        << "0 10 20 35"
        << QStringList{"10.000 0.000 10.000 false", "10.000 10.000 20.000 false",
                       "15.000 20.000 35.000 false"};
    QTest::newRow("growth seen at once after the link was down")
        << "10 T ~5000 T R 40 50"
        << QStringList{"30.000 10.000 40.000 true", "10.000 40.000 50.000 false"};
    QTest::newRow("growth first seen after an alarm episode")
        << "100 A5 ~85000 A5 R 1100 1200"
        << QStringList{"1000.000 100.000 1100.000 true", "100.000 1100.000 1200.000 false"};
    QTest::newRow("a reading without growth after the alarm saw the gap")
        << "10 A5 R 10 20" << QStringList{"10.000 10.000 20.000 false"};
    QTest::newRow("a failed write is a gap too")
        << "10 F R 30" << QStringList{"20.000 10.000 30.000 true"};
  }
  void batchDetection() {
    QFETCH(QString, script);
    QFETCH(QStringList, batches);
    RulesRig rig;
    rig.Script(script + " X");
    QStringList found;
    for (const auto& r : rig.sink.OfKind("batch")) {
      found << QStringLiteral("%1 %2 %3 %4")
                   .arg(Text(r, "net_kg"), Text(r, "sum_before_kg"), Text(r, "sum_after_kg"),
                        Text(r, "after_gap"));
    }
    QCOMPARE(found, batches);
  }

  void episodes_data() {
    QTest::addColumn<QString>("script");
    // "begin CODE" for alarm_begin; "CODE count duration ended_by" for a closed episode.
    QTest::addColumn<QStringList>("records");

    QTest::newRow("a standing alarm is one episode")
        << "A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 R"
        << QStringList{"begin 5", "5 20 2.000 reply"};
    QTest::newRow("another code ends the first episode")
        << "A5 A5 A10 R"
        << QStringList{"begin 5", "5 2 0.200 other_alarm", "begin 10", "10 1 0.100 reply"};
    QTest::newRow("time-out, then the line comes back")
        << "T ~5000 T ~5000 T R" << QStringList{"begin 8", "8 3 10.300 reply"};
    QTest::newRow("failed writes while unplugged")
        << "F F F F R" << QStringList{"begin 9", "9 4 0.400 reply"};
    QTest::newRow("an episode still open") << "A3 A3 A3" << QStringList{"begin 3"};
    QTest::newRow("a clean stop ends it")
        << "A3 A3 X" << QStringList{"begin 3", "3 2 0.100 program_stop"};
    QTest::newRow("replies without an alarm record nothing") << "R R R" << QStringList{};
  }
  void episodes() {
    QFETCH(QString, script);
    QFETCH(QStringList, records);
    RulesRig rig;
    rig.Script(script);
    QStringList found;
    for (const auto& r : rig.sink.records) {
      if (r.kind == "alarm_begin") found << "begin " + Text(r, "code");
      if (r.kind == "alarm") {
        found << QStringLiteral("%1 %2 %3 %4")
                     .arg(Text(r, "code"), Text(r, "count"), Text(r, "duration_s"),
                          Text(r, "ended_by"));
      }
    }
    QCOMPARE(found, records);
  }

  void episodeTimesAndTexts() {
    RulesRig rig;
    rig.clock.ms = 8 * 3600 * 1000;  // 08:00:00.000 local
    ConsoleEvent alarm;
    alarm.kind = ConsoleEventKind::AlarmRaised;
    alarm.code = 5;
    alarm.text = "Просып ВЫПУСКНАЯ заслонки";
    alarm.cause = AlarmCause::Reply;
    rig.rules.Report(alarm);
    rig.clock.ms += 61500;
    rig.Feed(ConsoleEventKind::ReplyAccepted);
    const auto episodes = rig.sink.OfKind("alarm");
    QCOMPARE(int(episodes.size()), 1);
    QCOMPARE(Text(episodes[0], "text"), QString("Просып ВЫПУСКНАЯ заслонки"));
    QCOMPARE(Text(episodes[0], "cause"), QString("reply"));
    QCOMPARE(Text(episodes[0], "begin"), QString("2026-12-15T08:00:00.000+03:00"));
    QCOMPARE(Text(episodes[0], "end"), QString("2026-12-15T08:01:01.600+03:00"));
    QCOMPARE(Number(episodes[0], "duration_s"), 61.6);
    QCOMPARE(rig.sink.records.back().at.utcOffsetS, 3 * 3600);
  }

  void dosingPeriods() {
    RulesRig rig;
    // After the weight that shows the stop, the console reads the sum once more.
    rig.Script("S 100 D 110 D 120 D S 120 S D S 120");
    QCOMPARE(rig.sink.Kinds(), QStringList({"sum_baseline", "dosing_start", "batch", "batch",
                                            "dosing_stop", "dosing_start", "dosing_stop"}));
    const auto stops = rig.sink.OfKind("dosing_stop");
    QCOMPARE(Text(stops[0], "batches"), QString("2"));
    QCOMPARE(Text(stops[0], "dosed_kg"), QString("20.000"));
    QCOMPARE(Text(stops[1], "batches"), QString("0"));
  }

  // The controller stops at its limit as its last batch ends: the weight that shows the stop
  // may come before the sum that shows the batch. Wherever in the console's read cycle
  // that happens, the summary follows the last batch and counts it.
  void dosingStopAtTheLimit_data() {
    QTest::addColumn<int>("ticks");  // into the read cycle when the last batch stops dosing
    for (int ticks = 0; ticks < 8; ++ticks) {
      QTest::addRow("the limit reached %d ticks into the cycle", ticks) << ticks;
    }
  }
  void dosingStopAtTheLimit() {
    QFETCH(int, ticks);
    ConsoleRulesRig started;
    auto [rig, sink, controller] = started.parts();
    controller.weight = "012.345";  // dosing
    for (int i = 0; i < 8; ++i) TickAndAnswer(rig, controller);
    controller.sum = Field("50,000", 10);
    for (int i = 0; i < 12 + ticks; ++i) TickAndAnswer(rig, controller);
    controller.sum = Field("100,000", 10);
    controller.weight = "000,000";  // stopped at the limit
    for (int i = 0; i < 12; ++i) TickAndAnswer(rig, controller);
    QStringList kinds = sink.Kinds();
    kinds.removeAll(QStringLiteral("sum_baseline"));
    QCOMPARE(kinds, QStringList({"dosing_start", "batch", "batch", "dosing_stop"}));
    const JournalRecord& stop = sink.records.back();
    QCOMPARE(Text(stop, "batches"), QString("2"));
    QCOMPARE(Text(stop, "dosed_kg"), QString("100.000"));
    // The last batch still has the total read after it.
    QCOMPARE(Text(sink.OfKind("batch").back(), "total_t"), QString("12.345"));
  }

  // After a port switch the parameter panels still show the other scale's values until the
  // console reads them again: a batch carries the Доза and Остаток read from its own
  // scale's controller, or none, never the other scale's.
  void doseAfterAPortSwitch_data() {
    QTest::addColumn<int>("ticks");      // into the first scale's cycle when it is switched
    QTest::addColumn<QString>("sumB");   // the second scale's sum
    QTest::addColumn<QString>("doseB");  // of its first batch
    QTest::addColumn<QString>("residualB");
    for (int ticks = 0; ticks < 4; ++ticks) {
      // The new line's first reply starts a read cycle: the first batch carries the second
      // scale's own parameters, whether its sum is higher or lower than the first scale's.
      QTest::addRow("higher sum, switched %d ticks into the cycle", ticks) << ticks << "600,000"
                                                                           << "25,000"
                                                                           << "2,000";
      QTest::addRow("lower sum, switched %d ticks into the cycle", ticks) << ticks << "60,000"
                                                                          << "25,000"
                                                                          << "2,000";
    }
  }
  void doseAfterAPortSwitch() {
    QFETCH(int, ticks);
    QFETCH(QString, sumB);
    QFETCH(QString, doseB);
    QFETCH(QString, residualB);
    fakes::ConsoleRig rig;
    fakes::FakeWallClock wall(rig.clock);
    RecordingSink sink;
    JournalRules rules(sink, wall);
    JournalRules::Resume resumeA;
    resumeA.lastSum = 100.0;
    rules.ProgramStarted({"1.0.0", "A", "a.sqlite"}, resumeA);
    rig.console->SetEvents(&rules);
    ScriptedController a;  // Доза 10, Остаток 1,5
    a.sum = Field("100,000", 10);
    a.weight = "012.345";
    RunStartUp(rig, a);
    a.sum = Field("110,000", 10);
    for (int i = 0; i < 12; ++i) TickAndAnswer(rig, a);
    for (int i = 0; i < ticks; ++i) TickAndAnswer(rig, a);
    QCOMPARE(Text(sink.OfKind("batch").back(), "dose"), QString("10,000"));

    const JournalRules::PortSwitch change{"A", "B"};
    rules.PortSwitchedAway(change);
    sink.records.clear();
    JournalRules::Resume resumeB;
    resumeB.lastSum = 50.0;
    rules.ProgramStarted({"1.0.0", "B", "b.sqlite"}, resumeB, &change);
    rig.console->LineReplaced();
    ScriptedController b;
    b.doza = "025,000";
    b.min = "002,000";
    b.weight = "012.345";
    b.sum = Field(sumB.toStdString(), 10);
    for (int i = 0; i < 12; ++i) TickAndAnswer(rig, b);
    const auto first = sink.OfKind("batch");
    QCOMPARE(int(first.size()), 1);
    QCOMPARE(Text(first[0], "unobserved"), QString("true"));
    QCOMPARE(Text(first[0], "dose"), doseB);
    QCOMPARE(Text(first[0], "dose_kg"), doseB == "null" ? doseB : QString("25.000"));
    QCOMPARE(Text(first[0], "residual"), residualB);

    // The next batch is read with the parameters read again: all the second scale's.
    b.sum = Field(QString::number(sumB.section(',', 0, 0).toInt() + 25).toStdString() + ",000", 10);
    for (int i = 0; i < 12; ++i) TickAndAnswer(rig, b);
    const auto batches = sink.OfKind("batch");
    QCOMPARE(int(batches.size()), 2);
    QCOMPARE(Text(batches[1], "dose"), QString("25,000"));
    QVERIFY(Text(batches[1], "residual") != QString("1,500"));
  }

  void programStartAfterUncleanEnd() {
    RulesRig rig;
    JournalRules::UncleanEnd previous;
    previous.lastSeq = 41;
    previous.lastAt = {fakes::FakeWallClock::kStartDayUtcMs, 3 * 3600};
    rig.rules.ProgramStarted({"1.0.0", "/dev/ttyUSB0", "/tmp/j.sqlite"}, previous);
    QCOMPARE(rig.sink.Kinds(), QStringList({"unclean_stop", "program_start"}));
    QCOMPARE(Text(rig.sink.records[0], "last_seq"), QString("41"));
    QCOMPARE(Text(rig.sink.records[0], "last_at"), QString("2026-12-15T03:00:00.000+03:00"));
    QCOMPARE(Text(rig.sink.records[1], "port"), QString("/dev/ttyUSB0"));
    QCOMPARE(Text(rig.sink.records[1], "user"), QString("operator"));
    QCOMPARE(Text(rig.sink.records[1], "host"), QString("scale-pc"));

    RulesRig clean;
    clean.rules.ProgramStarted({"1.0.0", "COM1", "j"}, std::nullopt);
    QCOMPARE(clean.sink.Kinds(), QStringList({"program_start"}));
  }

  // The first reading of a run is measured from the last sum the journal holds.
  void firstReadingAgainstTheJournal_data() {
    QTest::addColumn<double>("lastSum");  // negative: the journal holds none
    QTest::addColumn<QString>("script");
    // "batch NET BEFORE AFTER after_gap unobserved" or "baseline SUM BEFORE REASON".
    QTest::addColumn<QStringList>("records");

    QTest::newRow("a new journal: the first sum is its baseline")
        << -1.0 << "12.5 20"
        << QStringList{"baseline 12.500 null first", "batch 7.500 12.500 20.000 false false"};
    QTest::newRow("growth while no console watched is one unobserved batch")
        << 100.0 << "230 240"
        << QStringList{"batch 130.000 100.000 230.000 false true",
                       "batch 10.000 230.000 240.000 false false"};
    QTest::newRow("unobserved even when the link was down at the start")
        << 100.0 << "T R 230" << QStringList{"batch 130.000 100.000 230.000 false true"};
    QTest::newRow("the same sum: nothing happened meanwhile")
        << 100.0 << "100 110" << QStringList{"batch 10.000 100.000 110.000 false false"};
    QTest::newRow("a smaller sum: zeroed, then dosed, while no console watched")
        << 500.0 << "20 30"
        << QStringList{"baseline 20.000 500.000 fall", "batch 20.000 0.000 20.000 false true",
                       "batch 10.000 20.000 30.000 false false"};
    QTest::newRow("zeroed and four batches dosed while the console was closed")
        << 300.0 << "200 210"
        << QStringList{"baseline 200.000 300.000 fall", "batch 200.000 0.000 200.000 false true",
                       "batch 10.000 200.000 210.000 false false"};
    QTest::newRow("zeroed and nothing dosed since")
        << 300.0 << "0 10"
        << QStringList{"baseline 0.000 300.000 fall", "batch 10.000 0.000 10.000 false false"};
    QTest::newRow("zeroed while running")
        << -1.0 << "40 50 0 5"
        << QStringList{"baseline 40.000 null first", "batch 10.000 40.000 50.000 false false",
                       "baseline 0.000 50.000 fall", "batch 5.000 0.000 5.000 false false"};
  }
  void firstReadingAgainstTheJournal() {
    QFETCH(double, lastSum);
    QFETCH(QString, script);
    QFETCH(QStringList, records);
    RulesRig rig;
    JournalRules::Resume resume;
    if (lastSum >= 0) resume.lastSum = lastSum;
    rig.rules.ProgramStarted({"1.0.0", "COM1", "j"}, resume);
    rig.Script(script + " X");
    QCOMPARE(SumRecords(rig.sink), records);
  }

  // The journal opens on its own thread: the events that come before it has told the last
  // sum wait for it, and then give the same records as a journal open from the start.
  void firstReadingWhileTheJournalOpens_data() { firstReadingAgainstTheJournal_data(); }
  void firstReadingWhileTheJournalOpens() {
    QFETCH(double, lastSum);
    QFETCH(QString, script);
    QFETCH(QStringList, records);
    RulesRig rig;
    rig.rules.ProgramStarting({"1.0.0", "COM1", "j"});
    QStringList tokens = script.split(' ');
    rig.Script(tokens.takeFirst());
    QCOMPARE(rig.sink.Kinds(), QStringList({"program_start"}));
    rig.rules.Resumed(lastSum >= 0 ? std::optional<double>(lastSum) : std::nullopt);
    rig.Script(tokens.join(' ') + " X");
    QCOMPARE(SumRecords(rig.sink), records);
  }

  // A batch's net is the difference of two binary numbers; the record holds it to the gram,
  // so that the file's text, its CSV and the report say the same.
  // With the reply's places known (a reading's "decimals"), to those places; a sum before
  // that has more places (the controller was set up anew) keeps them, as the difference
  // needs them.
  void netHeldToTheGram_data() {
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("after");
    QTest::addColumn<int>("places");  // the reading's; -1: a reading without them
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("held");  // the batch's decimals; -1: none
    QTest::newRow("12,02 to 24,12") << 12.02 << 24.12 << -1 << "12.1" << -1;
    QTest::newRow("700,35 to 750,45") << 700.35 << 750.45 << -1 << "50.1" << -1;
    QTest::newRow("0,1 to 0,3") << 0.1 << 0.3 << -1 << "0.2" << -1;
    QTest::newRow("grams kept") << 10.0 << 22.345 << -1 << "12.345" << -1;
    QTest::newRow("two places") << 12.02 << 24.12 << 2 << "12.1" << 2;
    QTest::newRow("one place") << 0.1 << 0.3 << 1 << "0.2" << 1;
    QTest::newRow("three places") << 700.35 << 750.451 << 3 << "50.101" << 3;
    QTest::newRow("whole") << 40.0 << 45.0 << 0 << "5.0" << 0;
    QTest::newRow("the sum before had more places") << 10.005 << 22.35 << 2 << "12.345" << 3;
  }
  void netHeldToTheGram() {
    QFETCH(double, before);
    QFETCH(double, after);
    QFETCH(int, places);
    QFETCH(QString, json);
    QFETCH(int, held);
    JournalRecord reading;
    reading.fields = {
        {"net_kg", JournalValue{}}, {"sum_before_kg", JournalValue{}}, {"sum_after_kg", after}};
    if (places >= 0) reading.fields.push_back({"decimals", std::int64_t{places}});
    const std::vector<JournalRecord> made = MeasureSumReading(reading, before);
    QCOMPARE(made.size(), std::size_t(1));
    const std::string text = FieldsToJson({{"net_kg", made[0].Number("net_kg").value_or(-1)}});
    QCOMPARE(QString::fromStdString(text), QStringLiteral("{\"net_kg\":%1}").arg(json));
    QCOMPARE(made[0].Integer("decimals").value_or(-1), std::int64_t{held});
  }

  // The controller's sum reply tells how many places its kilograms have: the records keep
  // them ("decimals"), hold the kilograms rounded to them and show them; the total keeps
  // its three.
  void recordsKeepTheReplyPlaces_data() {
    QTest::addColumn<QString>("before");  // the sum replies
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("json");  // net_kg, sum_before_kg, sum_after_kg, decimals
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stopText");
    QTest::newRow("two places") << "12,02"
                                << "24,12" << 2
                                << R"({"net_kg":12.1,"sum_before_kg":12.02,"sum_after_kg":24.12,)"
                                   R"("decimals":2})"
                                << "Партия 12,10 кг, сумма 24,12 кг, итог 12,345 т"
                                << "Дозирование остановлено: партий 1, 12,10 кг";
    QTest::newRow("one place") << "700,3"
                               << "750,4" << 1
                               << R"({"net_kg":50.1,"sum_before_kg":700.3,"sum_after_kg":750.4,)"
                                  R"("decimals":1})"
                               << "Партия 50,1 кг, сумма 750,4 кг, итог 12,345 т"
                               << "Дозирование остановлено: партий 1, 50,1 кг";
    QTest::newRow("three places") << "12,500"
                                  << "15,250" << 3
                                  << R"({"net_kg":2.75,"sum_before_kg":12.5,"sum_after_kg":15.25,)"
                                     R"("decimals":3})"
                                  << "Партия 2,750 кг, сумма 15,250 кг, итог 12,345 т"
                                  << "Дозирование остановлено: партий 1, 2,750 кг";
    QTest::newRow("whole") << "40"
                           << "45" << 0
                           << R"({"net_kg":5.0,"sum_before_kg":40.0,"sum_after_kg":45.0,)"
                              R"("decimals":0})"
                           << "Партия 5 кг, сумма 45 кг, итог 12,345 т"
                           << "Дозирование остановлено: партий 1, 5 кг";
  }
  void recordsKeepTheReplyPlaces() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, decimals);
    QFETCH(QString, json);
    QFETCH(QString, text);
    QFETCH(QString, stopText);
    fakes::ConsoleRig rig;
    fakes::FakeWallClock wall(rig.clock);
    RecordingSink sink;
    JournalRules rules(sink, wall);
    rig.console->SetEvents(&rules);
    ScriptedController controller;
    controller.sum = Field(before.toStdString(), 10);
    RunStartUp(rig, controller);
    controller.weight = "012.345";  // dosing
    for (int i = 0; i < 8; ++i) TickAndAnswer(rig, controller);
    controller.sum = Field(after.toStdString(), 10);
    for (int i = 0; i < 12; ++i) TickAndAnswer(rig, controller);
    controller.weight = "000,000";  // stopped
    for (int i = 0; i < 12; ++i) TickAndAnswer(rig, controller);
    QCOMPARE(sink.Kinds(), QStringList({"sum_baseline", "dosing_start", "batch", "dosing_stop"}));

    const JournalRecord& baseline = sink.records[0];
    QCOMPARE(Text(baseline, "decimals"), QString::number(decimals));
    const JournalRecord& batch = sink.records[2];
    const std::string kept = FieldsToJson(
        {{"net_kg", *batch.Find("net_kg")},
         {"sum_before_kg", *batch.Find("sum_before_kg")},
         {"sum_after_kg", *batch.Find("sum_after_kg")},
         {"decimals", batch.Find("decimals") ? *batch.Find("decimals") : JournalValue{}}});
    QCOMPARE(QString::fromStdString(kept), json);
    QCOMPARE(QString::fromStdString(RecordText(batch)), text);
    const JournalRecord& stop = sink.records[3];
    QCOMPARE(Text(stop, "decimals"), QString::number(decimals));
    QCOMPARE(stop.Number("dosed_kg"), batch.Number("net_kg"));
    QCOMPARE(QString::fromStdString(RecordText(stop)), stopText);
  }

  // A record made before the places were kept shows three.
  void olderRecordsShowThreePlaces() {
    JournalRecord batch;
    batch.kind = "batch";
    batch.fields = {
        {"net_kg", 12.1}, {"sum_before_kg", 12.02}, {"sum_after_kg", 24.12}, {"total_t", 12.345}};
    QCOMPARE(KgPlaces(batch), 3);
    QCOMPARE(QString::fromStdString(RecordText(batch)),
             QString("Партия 12,100 кг, сумма 24,120 кг, итог 12,345 т"));
    JournalRecord stop;
    stop.kind = "dosing_stop";
    stop.fields = {{"batches", std::int64_t{2}}, {"dosed_kg", 20.5}};
    QCOMPARE(QString::fromStdString(RecordText(stop)),
             QString("Дозирование остановлено: партий 2, 20,500 кг"));
  }

  // A journal that takes too long to open, or a stop before it did: the events held are
  // taken with the last sum unknown, so the first reading is left for the writer to settle
  // against the file's last sum; nothing is lost.
  void eventsHeldForTheJournalAreNeverLost() {
    RulesRig slow;
    slow.rules.ProgramStarting({"1.0.0", "COM1", "j"});
    slow.Feed(ConsoleEventKind::SumRead, 230);
    for (int i = 0; i < 2000; ++i) slow.Feed(ConsoleEventKind::ReplyAccepted);
    slow.Feed(ConsoleEventKind::SumRead, 240);
    slow.rules.Resumed(100.0);  // too late for the rules: the writer settles it
    slow.Script("X");
    QCOMPARE(slow.sink.Kinds(),
             QStringList({"program_start", "unsettled_reading", "batch", "program_stop"}));
    SettleSumReadings(slow.sink.records, 100.0);
    QCOMPARE(SumRecords(slow.sink), QStringList({"batch 130.000 100.000 230.000 false true",
                                                 "batch 10.000 230.000 240.000 false false"}));
    RulesRig stopped;
    stopped.rules.ProgramStarting({"1.0.0", "COM1", "j"});
    stopped.Script("230 240 X");
    QCOMPARE(stopped.sink.Kinds(),
             QStringList({"program_start", "unsettled_reading", "batch", "program_stop"}));
  }

  // A journal that cannot be opened at the start: the rules go on without its last sum and
  // leave the first reading unsettled; once the file opens, the writer measures it from the
  // file's last sum, so what was dosed meanwhile is one batch and no new baseline begins.
  void firstReadingSettledOnceTheJournalOpens_data() {
    QTest::addColumn<double>("lastSum");  // the file's; negative: it holds none
    QTest::addColumn<QString>("script");
    // "batch NET BEFORE AFTER after_gap unobserved" or "baseline SUM BEFORE REASON".
    QTest::addColumn<QStringList>("records");

    QTest::newRow("dosed while the file could not be opened")
        << 200.0 << "350 360"
        << QStringList{"batch 150.000 200.000 350.000 false true",
                       "batch 10.000 350.000 360.000 false false"};
    QTest::newRow("nothing dosed meanwhile")
        << 350.0 << "350 360" << QStringList{"batch 10.000 350.000 360.000 false false"};
    QTest::newRow("zeroed and dosed meanwhile")
        << 500.0 << "200 210"
        << QStringList{"baseline 200.000 500.000 fall", "batch 200.000 0.000 200.000 false true",
                       "batch 10.000 200.000 210.000 false false"};
    QTest::newRow("a new file: the first reading is its baseline")
        << -1.0 << "350 360"
        << QStringList{"baseline 350.000 null first", "batch 10.000 350.000 360.000 false false"};
    QTest::newRow("the link down at the start")
        << 200.0 << "T R 350" << QStringList{"batch 150.000 200.000 350.000 false true"};
  }
  void firstReadingSettledOnceTheJournalOpens() {
    QFETCH(double, lastSum);
    QFETCH(QString, script);
    QFETCH(QStringList, records);
    RulesRig rig;
    rig.rules.ProgramStarting({"1.0.0", "COM1", "j"});
    rig.Script("R");
    rig.rules.ResumedWithoutLastSum();
    rig.Script(script + " X");
    // Nothing the rules wrote takes a baseline or a batch from a sum they did not know.
    QCOMPARE(rig.sink.OfKind("unsettled_reading").size(), std::size_t{1});
    QVERIFY(rig.sink.OfKind("sum_baseline").empty());
    SettleSumReadings(rig.sink.records,
                      lastSum >= 0 ? std::optional<double>(lastSum) : std::nullopt);
    QVERIFY(rig.sink.OfKind("unsettled_reading").empty());
    QCOMPARE(SumRecords(rig.sink), records);  // in order: before the batches grown from it
  }

  // A batch's total is the first total read after it; when none comes, the field goes.
  void theTotalIsReadAfterTheBatch() {
    RulesRig rig;
    rig.Feed(ConsoleEventKind::TotalRead, 1.000);
    rig.Feed(ConsoleEventKind::SumRead, 100);
    rig.Feed(ConsoleEventKind::TotalRead, 1.000);
    rig.Feed(ConsoleEventKind::SumRead, 110);   // landed between the total and the sum
    QVERIFY(rig.sink.OfKind("batch").empty());  // waits for its total
    rig.Feed(ConsoleEventKind::ParamRead, 10);
    rig.Feed(ConsoleEventKind::TotalRead, 1.010);
    rig.Feed(ConsoleEventKind::SumRead, 120);
    rig.Script("A5");  // no total before the next record
    auto batches = rig.sink.OfKind("batch");
    QCOMPARE(int(batches.size()), 2);
    QCOMPARE(Text(batches[0], "total_t"), QString("1.010"));
    QCOMPARE(batches[0].fields[3].key, std::string("total_t"));
    QCOMPARE(Text(batches[1], "total_t"), QString("<missing>"));
    QCOMPARE(rig.sink.Kinds(), QStringList({"sum_baseline", "batch", "batch", "alarm_begin"}));
    // The batch's time is when it was seen, not when its total came.
    QCOMPARE(batches[0].at.utcMs, rig.sink.records[0].at.utcMs + kTickIntervalMs * 2);
  }

  // A start after an unclean end closes the episodes the journal shows open, each with a
  // record at the time the run that had it ended, before anything else.
  void openEpisodesAreClosedAtTheNextStart() {
    RulesRig rig;
    rig.clock.ms = 9 * 3600 * 1000;
    JournalRules::Resume resume;
    resume.unclean = JournalRules::UncleanEnd{41, {fakes::FakeWallClock::kStartDayUtcMs, 0}};
    resume.unclean->lastAt = rig.wall.Now();
    resume.unclean->lastAt.utcMs -= 60000;
    JournalRules::OpenEpisode open;
    open.code = 5;
    open.text = "Просып ВЫПУСКНАЯ заслонки";
    open.cause = "reply";
    open.begin = resume.unclean->lastAt;
    open.begin.utcMs -= 85000;
    open.end = resume.unclean->lastAt;
    resume.openEpisodes.push_back(open);
    rig.rules.ProgramStarted({"1.0.0", "COM1", "j"}, resume);
    QCOMPARE(rig.sink.Kinds(), QStringList({"alarm", "unclean_stop", "program_start"}));
    const JournalRecord& closed = rig.sink.records[0];
    QCOMPARE(Text(closed, "ended_by"), QString("program_end"));
    QCOMPARE(Text(closed, "code"), QString("5"));
    QCOMPARE(Text(closed, "text"), QString("Просып ВЫПУСКНАЯ заслонки"));
    QCOMPARE(Text(closed, "duration_s"), QString("85.000"));
    QCOMPARE(Text(closed, "count"), QString("null"));
    QCOMPARE(closed.at.utcMs, resume.unclean->lastAt.utcMs);
    QCOMPARE(Text(closed, "end"), Text(rig.sink.records[1], "last_at"));
  }

  // A port switch ends the old port's run as a clean stop does and starts the new one's
  // with fresh baselines; both name the switch and who made it.
  void aPortSwitchEndsOneRunAndStartsAnother() {
    RulesRig rig;
    rig.rules.ProgramStarted({"1.0.0", "/dev/ttyUSB0", "a.sqlite"}, JournalRules::Resume{});
    rig.Script("100 110 A5 A5");
    const JournalRules::PortSwitch change{"/dev/ttyUSB0", "/dev/ttyUSB1"};
    rig.rules.PortSwitchedAway(change);
    QCOMPARE(rig.sink.Kinds(), QStringList({"program_start", "sum_baseline", "batch", "alarm_begin",
                                            "alarm", "port_switch", "program_stop"}));
    QCOMPARE(Text(rig.sink.records[4], "ended_by"), QString("port_switch"));
    QCOMPARE(Text(rig.sink.records[5], "to"), QString("/dev/ttyUSB1"));
    QCOMPARE(Text(rig.sink.records[5], "full_name"), QString("Иванов Пётр"));
    QCOMPARE(Text(rig.sink.records[6], "port"), QString("/dev/ttyUSB0"));

    rig.sink.records.clear();
    JournalRules::Resume resume;
    resume.lastSum = 500;  // the second scale's journal
    rig.rules.ProgramStarted({"1.0.0", "/dev/ttyUSB1", "b.sqlite"}, resume, &change);
    rig.Script("1490 1500 X");
    QCOMPARE(rig.sink.Kinds(),
             QStringList({"port_switch", "program_start", "batch", "batch", "program_stop"}));
    const auto batches = rig.sink.OfKind("batch");
    QCOMPARE(Text(batches[0], "net_kg"), QString("990.000"));
    QCOMPARE(Text(batches[0], "unobserved"), QString("true"));
    QCOMPARE(Text(batches[1], "net_kg"), QString("10.000"));
    QCOMPARE(Text(rig.sink.records.back(), "port"), QString("/dev/ttyUSB1"));
  }

  // The console itself reporting to the rules: batches with the values shown, one episode
  // for a standing alarm, commands, writes and refused clicks.
  void fromTheConsole() {
    fakes::ConsoleRig rig;
    fakes::FakeWallClock wall(rig.clock);
    RecordingSink sink;
    JournalRules rules(sink, wall);
    rig.console->SetEvents(&rules);
    auto& c = *rig.console;
    ScriptedController controller;
    controller.sum = "000012,500";
    RunStartUp(rig, controller);
    QVERIFY(sink.OfKind("batch").empty());  // the first sum is the baseline

    controller.sum = "000015,250";
    c.WeightHeadPanelClick();
    for (int i = 0; i < 10; ++i) TickAndAnswer(rig, controller);
    auto batches = sink.OfKind("batch");
    QCOMPARE(int(batches.size()), 1);
    QCOMPARE(Text(batches[0], "net_kg"), QString("2.750"));
    QCOMPARE(Text(batches[0], "dose"), QString("10,000"));
    QCOMPARE(Number(batches[0], "dose_kg"), 10.0);
    QCOMPARE(Text(batches[0], "residual"), QString("1,500"));
    QCOMPARE(Number(batches[0], "total_t"), 12.345);

    // A standing alarm for 2 s, then the controller answers again.
    sink.records.clear();
    const std::string weight = controller.weight;
    controller.weight = "A5xxxxx";
    for (int i = 0; i < 20; ++i) TickAndAnswer(rig, controller);
    controller.weight = weight;
    for (int i = 0; i < 10; ++i) TickAndAnswer(rig, controller);
    QCOMPARE(sink.Kinds().first(), QString("alarm_begin"));
    const auto episodes = sink.OfKind("alarm");
    QCOMPARE(int(episodes.size()), 1);
    QCOMPARE(Text(episodes[0], "code"), QString("5"));
    QVERIFY(Text(episodes[0], "count").toInt() >= 5);
    QCOMPARE(Text(episodes[0], "ended_by"), QString("reply"));

    // Commands and a parameter write as sent; zero-total names the total shown before.
    sink.records.clear();
    c.WghtParamDesignedCleanSsPanelClick();
    for (int i = 0; i < 3; ++i) TickAndAnswer(rig, controller);
    c.WghtParamDesignedDozaPanelClick();
    rig.WghtParamEdit.caption = "12";
    c.WghtParamEditKeyUp(kKeyEnter);
    RunStartUp(rig, controller);
    for (int i = 0; i < 3; ++i) TickAndAnswer(rig, controller);
    const auto commands = sink.OfKind("command");
    QCOMPARE(int(commands.size()), 1);
    QCOMPARE(Text(commands[0], "command"), QString("zero_total"));
    QCOMPARE(Text(commands[0], "total_before"), QString("12,345т"));
    const auto writes = sink.OfKind("param_write");
    QCOMPARE(int(writes.size()), 1);
    QCOMPARE(Text(writes[0], "param"), QString("dose"));
    QCOMPARE(Text(writes[0], "before"), QString("10,000"));
    QCOMPARE(Text(writes[0], "field"), QString("00012"));

    // While dosing, Обнулить is refused and Стоп goes out.
    sink.records.clear();
    controller.weight = "012.345";
    for (int i = 0; i < 12; ++i) TickAndAnswer(rig, controller);
    QCOMPARE(int(c.DozaRun), 1);
    c.WghtParamDesignedCleanPanelClick();
    c.WghtParamDesignedMaxPanelClick();
    c.WghtParamDesignedOutPanelClick();
    for (int i = 0; i < 12; ++i) TickAndAnswer(rig, controller);
    const auto refused = sink.OfKind("refused");
    QCOMPARE(int(refused.size()), 2);
    QCOMPARE(Text(refused[0], "what"), QString("zero"));
    QCOMPARE(Text(refused[1], "what"), QString("limit"));
    QCOMPARE(int(sink.OfKind("command").size()), 1);
    QCOMPARE(Text(sink.OfKind("command").at(0), "command"), QString("stop"));
    QCOMPARE(int(sink.OfKind("dosing_start").size()), 1);
  }

  // A Стоп click goes out twice (in place of a weight request, then as its own command),
  // which the wire keeps; the operator clicked once, and once is recorded. A second click
  // is a second record.
  void aStopClickIsOneAction() {
    ConsoleRulesRig started;
    auto [rig, sink, controller] = started.parts();
    sink.records.clear();
    QStringList frames;
    rig.console->WghtParamDesignedOutPanelClick();
    for (int i = 0; i < 6; ++i) frames << TickAndAnswer(rig, controller);
    QCOMPARE(frames.count(QStringLiteral("T0G")), 2);
    QCOMPARE(int(sink.OfKind("command").size()), 1);
    rig.console->WghtParamDesignedOutPanelClick();
    for (int i = 0; i < 6; ++i) frames << TickAndAnswer(rig, controller);
    QCOMPARE(frames.count(QStringLiteral("T0G")), 4);
    QCOMPARE(int(sink.OfKind("command").size()), 2);
    // Another command between the two frames of a click leaves the stop recorded once.
    rig.console->WghtParamDesignedOutPanelClick();
    frames = TickAndAnswer(rig, controller);
    rig.console->WghtParamDesignedInPanelClick();
    for (int i = 0; i < 6; ++i) frames << TickAndAnswer(rig, controller);
    QStringList commands;
    for (const auto& r : sink.OfKind("command")) commands << Text(r, "command");
    QCOMPARE(commands, QStringList({"stop", "stop", "stop", "start"}));
  }

  // Every operator action names who did it; the program's start and stop name the host too.
  // What the controller or the link does names nobody.
  void actionsNameTheOperator_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("withHost");
    QTest::newRow("command") << "command"
                             << "command" << false;
    QTest::newRow("parameter write") << "write"
                                     << "param_write" << false;
    QTest::newRow("refusal") << "refused"
                             << "refused" << false;
    QTest::newRow("port switch") << "port"
                                 << "port_switch" << false;
    QTest::newRow("alarm acknowledged") << "ack"
                                        << "alarm_ack" << false;
    QTest::newRow("program start") << "start"
                                   << "program_start" << true;
    QTest::newRow("program stop") << "stop"
                                  << "program_stop" << true;
    QTest::newRow("link change") << "link"
                                 << "link" << false;
    QTest::newRow("batch") << "batch"
                           << "batch" << false;
  }

  void actionsNameTheOperator() {
    QFETCH(QString, action);
    QFETCH(QString, kind);
    QFETCH(bool, withHost);
    RulesRig rig;
    rig.identity.who = {"ivanov", "Иванов Пётр Сергеевич", "weigh-2"};
    ConsoleEvent e;
    e.command = Command::Start;
    if (action == "command") {
      e.kind = ConsoleEventKind::CommandSent;
      rig.rules.Report(e);
    } else if (action == "write") {
      e.kind = ConsoleEventKind::ParamWriteSent;
      e.command.reset();
      e.param = Param::Dose;
      e.before = "  250,000";
      e.text = "00300";
      rig.rules.Report(e);
    } else if (action == "refused") {
      e.kind = ConsoleEventKind::ClickRefused;
      e.command = Command::Zero;
      rig.rules.Report(e);
    } else if (action == "port") {
      rig.rules.PortSwitchedAway({"/dev/ttyUSB0", "/dev/ttyUSB1"});
    } else if (action == "ack") {
      rig.rules.AlarmAcknowledged(5, "ПЕРЕГРУЗ", true);
    } else if (action == "start") {
      rig.rules.ProgramStarted({"1.0.0", "COM1", "j"}, std::nullopt);
    } else if (action == "stop") {
      rig.rules.ProgramStopped();
    } else if (action == "link") {
      rig.rules.LinkChanged("open", "Порт COM1");
    } else {
      rig.Script("10 20 X");  // the batch is written with the total after it, or at the stop
    }
    const auto records = rig.sink.OfKind(kind.toStdString());
    QCOMPARE(int(records.size()), 1);
    const JournalRecord& r = records[0];
    const bool action_ = kind != "link" && kind != "batch";
    QCOMPARE(Text(r, "user"), action_ ? QString("ivanov") : QString("<missing>"));
    QCOMPARE(Text(r, "full_name"),
             action_ ? QString("Иванов Пётр Сергеевич") : QString("<missing>"));
    QCOMPARE(Text(r, "host"), withHost ? QString("weigh-2") : QString("<missing>"));
    if (kind == "param_write") {
      QCOMPARE(Text(r, "before"), QString("250,000"));
      QCOMPARE(Text(r, "field"), QString("00300"));
    }
    if (kind == "port_switch") {
      QCOMPARE(Text(r, "from"), QString("/dev/ttyUSB0"));
      QCOMPARE(Text(r, "to"), QString("/dev/ttyUSB1"));
    }

    // A system without a full name leaves it empty, never absent.
    if (action_) {
      RulesRig bare;
      bare.identity.who = {"op2", "", "weigh-2"};
      bare.rules.PortSwitchedAway({"a", "b"});
      QCOMPARE(Text(bare.sink.records[0], "full_name"), QString(""));
    }
  }

  // A parameter write is recorded with its numbers, so that every view says it as numbers
  // with the unit, not as the raw field.
  void paramWriteTextAsNumbers_data() {
    QTest::addColumn<int>("param");  // 1 Остаток, 2 Доза, 3 Предел
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::newRow("Доза 0,5") << 2 << "0,5"
                              << "Доза: 10,00 → 0,50 кг";
    QTest::newRow("Доза 100,5") << 2 << "100,5"
                                << "Доза: 10,00 → 100,50 кг";
    QTest::newRow("Остаток 150") << 1 << "150"
                                 << "Остаток: 1,50 → 1,50 кг";
    QTest::newRow("Предел 12345") << 3 << "12345"
                                  << "Предел: 500 → 12345";
  }
  void paramWriteTextAsNumbers() {
    QFETCH(int, param);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    ConsoleRulesRig started;
    auto [rig, sink, controller] = started.parts();
    TickAndAnswer(rig, controller);  // a weight read: the comma's place is known
    auto& c = *rig.console;
    if (param == 1) c.WghtParamDesignedMinPanelClick();
    if (param == 2) c.WghtParamDesignedDozaPanelClick();
    if (param == 3) c.WghtParamDesignedMaxPanelClick();
    rig.WghtParamEdit.caption = typed.toStdString();
    c.WghtParamEditKeyUp(kKeyEnter);
    for (int i = 0; i < 3; ++i) TickAndAnswer(rig, controller);
    const auto writes = sink.OfKind("param_write");
    QCOMPARE(int(writes.size()), 1);
    QCOMPARE(QString::fromStdString(RecordText(writes[0])), text);
    QCOMPARE(Text(writes[0], "unit"), param == 3 ? QString("") : QString("кг"));
  }

  // A write made before the comma's place was known keeps the raw field, as older records do.
  void paramWriteWithoutNumbers() {
    RulesRig rig;
    ConsoleEvent e;
    e.kind = ConsoleEventKind::ParamWriteSent;
    e.param = Param::Dose;
    e.before = "  250,000";
    e.text = "00300";
    rig.rules.Report(e);
    const auto writes = rig.sink.OfKind("param_write");
    QCOMPARE(int(writes.size()), 1);
    QVERIFY(!writes[0].Find("value"));
    QCOMPARE(QString::fromStdString(RecordText(writes[0])), QString("Доза: 250,000 → 00300"));
  }

  // A write that fails is no command sent; the failure is an episode of its own.
  void failedWriteIsNoCommand() {
    ConsoleRulesRig started;
    auto [rig, sink, controller] = started.parts();
    rig.console->WghtParamDesignedInPanelClick();
    rig.port.failWrites = true;
    controller.silent = true;
    for (int i = 0; i < 4; ++i) TickAndAnswer(rig, controller);
    QVERIFY(sink.OfKind("command").empty());
    QCOMPARE(int(sink.OfKind("alarm_begin").size()), 1);
    QCOMPARE(Text(sink.OfKind("alarm_begin")[0], "cause"), QString("write"));
  }
};

QTEST_GUILESS_MAIN(TestJournalRules)
#include "tst_journalrules.moc"

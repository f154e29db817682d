// The shift report's sums over hand-made records.
#include <QTest>

#include "JournalTime.h"
#include "ShiftReport.h"
#include "ShiftTimes.h"

// QTest can carry a record list in a data column and QFETCH it only if the type is known to
// QMetaType. The macro has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(std::vector<ormik::JournalRecord>)

using namespace ormik;

namespace {

using namespace ormik::test;

WallTime At(std::int64_t ms) {
  return {ms, kMoscow};
}

// The dose text names the group a batch falls in, while the numeric dose is what its deviation is
// measured from. The number is a JournalValue so that a test can pass an empty one.
JournalRecord Batch(std::int64_t ms, double net, const std::string& dose, JournalValue doseKg) {
  return {0, At(ms), "batch", {{"net_kg", net}, {"dose", dose}, {"dose_kg", doseKg}}, {}};
}

// The record is stamped with the moment the alarm ended, and its beginning is kept only as text in
// "begin". An episode that touches the shift can thus have a record stamped after the shift is
// over.
JournalRecord Episode(int code, std::int64_t beginMs, std::int64_t endMs) {
  return {0,
          At(endMs),
          "alarm",
          {{"code", std::int64_t{code}},
           {"text", std::string("Авария ") + std::to_string(code)},
           {"begin", LocalIsoText(At(beginMs))},
           {"end", LocalIsoText(At(endMs))},
           {"duration_s", static_cast<double>(endMs - beginMs) / 1000.0}},
          {}};
}

// A run of the program: "s" program_start (with its user), "p" program_stop, "u" unclean
// stop recorded at the next start, whose last record was `lastMs`.
JournalRecord Start(std::int64_t ms, const std::string& user = "ivanov") {
  return {0, At(ms), "program_start", {{"user", user}}, {}};
}
JournalRecord Stop(std::int64_t ms) {
  return {0, At(ms), "program_stop", {}, {}};
}
// The two times differ on purpose: the record itself is stamped `ms`, when the program came up
// again, and only "last_at" tells when the earlier run was last alive.
JournalRecord Unclean(std::int64_t ms, std::int64_t lastMs) {
  return {0, At(ms), "unclean_stop", {{"last_at", LocalIsoText(At(lastMs))}}, {}};
}

// Written when the alarm appears. An Episode() with the same code and beginning closes it; without
// one it counts as unfinished.
JournalRecord Begin(int code, std::int64_t ms) {
  return {0, At(ms), "alarm_begin", {{"code", std::int64_t{code}}, {"text", std::string("А")}}, {}};
}

}  // namespace

// Records go in as plain vectors and no journal file is involved. BuildShiftReport() gets the
// records, the start and end of the period, and the moment taken as "now", so the results do not
// depend on the clock of the machine.
class TstShiftReport : public QObject {
  Q_OBJECT

 private slots:
  void isoTimesReadBack_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("utcMs");
    QTest::addColumn<int>("offsetS");
    // The first two rows are the same instant written with different offsets: 08:00 at +03:00 is
    // 05:00 UTC. The row after them is 250 ms later, midnight at -05:00, and shows that the sign
    // of the offset is kept.
    QTest::newRow("Moscow with ms")
        << "2026-12-15T08:00:00.000+03:00" << true << qint64(kShiftStart) << kMoscow;
    QTest::newRow("no ms, UTC") << "2026-12-15T05:00:00Z" << true << qint64(kShiftStart) << 0;
    QTest::newRow("negative offset")
        << "2026-12-15T00:00:00.250-05:00" << true << qint64(kShiftStart + 250) << -5 * 3600;
    QTest::newRow("leap day") << "2028-02-29T00:00:00+00:00" << true << qint64(1835395200000) << 0;
    // A time without an offset does not name one instant, so it is refused and not read as local
    // or UTC. The rows below refuse an impossible month, leftover text and an empty string.
    QTest::newRow("no offset") << "2026-12-15T08:00:00" << false << qint64(0) << 0;
    QTest::newRow("month 13") << "2026-13-15T08:00:00Z" << false << qint64(0) << 0;
    QTest::newRow("trailing text") << "2026-12-15T08:00:00Zx" << false << qint64(0) << 0;
    QTest::newRow("empty") << "" << false << qint64(0) << 0;
  }
  void isoTimesReadBack() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, utcMs);
    QFETCH(int, offsetS);
    const auto at = ParseLocalIsoText(text.toStdString());
    QCOMPARE(at.has_value(), valid);
    // A refused text has no value, so reading at-> further down would be undefined.
    if (!valid) return;
    QCOMPARE(at->utcMs, utcMs);
    QCOMPARE(at->utcOffsetS, offsetS);
  }

  void batchesByDoseAndInTotal() {
    const std::vector<JournalRecord> records = {
        Batch(kShiftStart - kMinute, 50.0, "10.00", 10.0),  // the night before: not counted
        Batch(kShiftStart, 10.02, "10.00", 10.0),           // the first moment counts
        Batch(kShiftStart + 10 * kMinute, 9.98, "10.00", 10.0),
        Batch(kShiftStart + 20 * kMinute, 19.90, "20.00", 20.0),
        Batch(kShiftStart + 30 * kMinute, 10.05, "10.00", 10.0),
        Batch(kShiftEnd, 70.0, "10.00", 10.0),  // the next shift's first moment
    };
    // The period includes its start and excludes its end: the batch at the first moment is
    // counted, the one at kShiftEnd belongs to the next shift. Two shifts in a row therefore never
    // count a batch twice.
    const ShiftReport r = BuildShiftReport(records, kShiftStart, kShiftEnd, kShiftEnd);
    QCOMPARE(r.doses.size(), std::size_t(2));
    const BatchGroup& ten = r.doses[0];
    QCOMPARE(ten.dose, std::string("10.00"));
    QCOMPARE(ten.count, 3);
    QCOMPARE(ten.totalKg, 30.05);
    QCOMPARE(ten.minKg, 9.98);
    QCOMPARE(ten.maxKg, 10.05);
    // Worked out: 10.02 + 9.98 + 10.05 = 30.05 kg, over three batches 10.016667, which is 0.016667
    // kg or 0.16667 % above the dose of 10.
    QVERIFY(qAbs(ten.meanKg - 10.016667) < 1e-5);
    QVERIFY(qAbs(ten.meanDeviationKg - 0.016667) < 1e-5);
    QVERIFY(qAbs(ten.meanDeviationPercent - 0.16667) < 1e-4);
    const BatchGroup& twenty = r.doses[1];
    QCOMPARE(twenty.count, 1);
    // The deviation is signed: 19.90 against 20 is -0.10 kg or -0.5 %, hence the plus in the
    // comparison.
    QVERIFY(qAbs(twenty.meanDeviationKg + 0.10) < 1e-9);
    QVERIFY(qAbs(twenty.meanDeviationPercent + 0.5) < 1e-9);
    QCOMPARE(r.total.count, 4);
    QVERIFY(qAbs(r.total.totalKg - 49.95) < 1e-9);
    QCOMPARE(r.total.minKg, 9.98);
    QCOMPARE(r.total.maxKg, 19.90);
    QVERIFY(qAbs(r.total.meanKg - 12.4875) < 1e-9);
    // Over several doses each batch is measured against its own: (0.02 - 0.02 + 0.05 - 0.10) / 4 =
    // -0.0125 kg. It cannot be had from the overall mean, as there is no single dose to subtract.
    QVERIFY(qAbs(r.total.meanDeviationKg + 0.0125) < 1e-9);
  }

  // The measurement: an 85 s alarm while dosing gave one record of 1000 kg with Доза
  // 100. Flagged records count in the kilograms only.
  void flaggedBatchesCountInTheKilogramsOnly() {
    std::vector<JournalRecord> records;
    for (int i = 0; i < 10; ++i) {
      // Five batches of 100.5 and five of 99.5 have a mean of exactly 100 and no mean deviation,
      // so a flagged batch that slipped into the averages would show at once.
      records.push_back(
          Batch(kShiftStart + i * kMinute, 100.0 + (i % 2 == 0 ? 0.5 : -0.5), "100.00", 100.0));
    }
    JournalRecord merged = Batch(kShiftStart + 20 * kMinute, 1000.0, "100.00", 100.0);
    merged.Set("after_gap", true);
    records.push_back(merged);
    JournalRecord unseen = Batch(kShiftStart + 30 * kMinute, 130.0, "100.00", 100.0);
    unseen.Set("unobserved", true);
    records.push_back(unseen);
    const ShiftReport r = BuildShiftReport(records, kShiftStart, kShiftEnd, kShiftEnd);
    // There is only one dose, so the total and its group must agree in every field. Kilograms:
    // 1000 from the ten ordinary batches + 1000 after the gap + 130 unobserved = 2130, while
    // count, mean, minimum and maximum come from the ten alone.
    for (const BatchGroup& g : {r.total, r.doses.at(0)}) {
      QCOMPARE(g.count, 10);
      QVERIFY(qAbs(g.totalKg - 2130.0) < 1e-9);
      QVERIFY(qAbs(g.meanKg - 100.0) < 1e-9);
      QCOMPARE(g.minKg, 99.5);
      QCOMPARE(g.maxKg, 100.5);
      QCOMPARE(g.deviationCount, 10);
      QVERIFY(qAbs(g.meanDeviationPercent) < 1e-9);
      QCOMPARE(g.afterGapCount, 1);
      QCOMPARE(g.afterGapKg, 1000.0);
      QCOMPARE(g.unobservedCount, 1);
      QCOMPARE(g.unobservedKg, 130.0);
    }
  }

  // Sums over batches show the most places among them; a batch made before the places
  // were kept has three, and so has a group without batches.
  void kilogramsShowTheBatchesPlaces_data() {
    QTest::addColumn<QList<int>>("places");  // per batch; -1: none recorded
    QTest::addColumn<QList<int>>("byDose");  // per Доза group: 10.00, 20.00
    QTest::addColumn<int>("total");
    QTest::newRow("two places") << QList<int>{2, 2, 2} << QList<int>{2, 2} << 2;
    QTest::newRow("one place") << QList<int>{1, 1, 1} << QList<int>{1, 1} << 1;
    QTest::newRow("three places") << QList<int>{3, 3, 3} << QList<int>{3, 3} << 3;
    QTest::newRow("older records") << QList<int>{-1, -1, -1} << QList<int>{3, 3} << 3;
    // The first two batches share the dose 10.00, so that group takes the larger of 1 and 2. The
    // third is alone in 20.00 and keeps its 0, a valid number of places and not a missing one. The
    // total takes 2.
    QTest::newRow("the most places") << QList<int>{1, 2, 0} << QList<int>{2, 0} << 2;
    // The batch without places raises its own group and the total to three, but not the 20.00
    // group, which it is not part of.
    QTest::newRow("an older record among them") << QList<int>{2, -1, 2} << QList<int>{3, 2} << 3;
  }
  void kilogramsShowTheBatchesPlaces() {
    QFETCH(QList<int>, places);
    QFETCH(QList<int>, byDose);
    QFETCH(int, total);
    std::vector<JournalRecord> records = {Batch(kShiftStart + kMinute, 10.1, "10.00", 10.0),
                                          Batch(kShiftStart + 2 * kMinute, 9.9, "10.00", 10.0),
                                          Batch(kShiftStart + 3 * kMinute, 20.0, "20.00", 20.0)};
    for (int i = 0; i < places.size(); ++i) {
      // A negative entry leaves the field out of the record instead of storing -1.
      if (places[i] >= 0) records[i].Set("decimals", std::int64_t{places[i]});
    }
    const ShiftReport r = BuildShiftReport(records, kShiftStart, kShiftEnd, kShiftEnd);
    QCOMPARE(r.doses.size(), std::size_t(2));
    QCOMPARE(r.doses[0].kgPlaces, byDose[0]);
    QCOMPARE(r.doses[1].kgPlaces, byDose[1]);
    QCOMPARE(r.total.kgPlaces, total);
  }

  void noBatchesShowThreePlaces() {
    const ShiftReport r = BuildShiftReport({}, kShiftStart, kShiftEnd, kShiftEnd);
    QCOMPARE(r.total.kgPlaces, 3);
  }

  // A batch with no numeric dose still counts as a batch, yet it must not water down the mean
  // deviation: that is 12 - 10 = 2 kg over one batch, not 1 kg over two.
  void batchWithoutANumericDoseHasNoDeviation() {
    const std::vector<JournalRecord> records = {
        Batch(kShiftStart + kMinute, 10.0, "", JournalValue{}),
        Batch(kShiftStart + 2 * kMinute, 12.0, "10.00", 10.0)};
    const ShiftReport r = BuildShiftReport(records, kShiftStart, kShiftEnd, kShiftEnd);
    QCOMPARE(r.total.count, 2);
    QCOMPARE(r.total.deviationCount, 1);
    QCOMPARE(r.total.meanDeviationKg, 2.0);
    QVERIFY(!r.doses[0].hasDose);
  }

  void noRecordsGiveAnEmptyReport() {
    const ShiftReport r = BuildShiftReport({}, kShiftStart, kShiftEnd, kShiftEnd);
    QCOMPARE(r.total.count, 0);
    // With no batches the mean is a plain zero, not the NaN that dividing zero by zero would give.
    QCOMPARE(r.total.meanKg, 0.0);
    QVERIFY(r.doses.empty() && r.alarms.empty() && r.actions.empty());
  }

  // One episode against the period: how much of it counts.
  void alarmEpisodeOverlap_data() {
    QTest::addColumn<qint64>("beginMin");  // minutes from the shift's start
    QTest::addColumn<qint64>("endMin");
    QTest::addColumn<int>("episodes");
    QTest::addColumn<double>("seconds");
    QTest::newRow("inside") << qint64(10) << qint64(11) << 1 << 60.0;
    // Only the part inside the shift counts: from minute -1 to 1 leaves one minute, and from 719
    // to 722 also one, because the shift ends at minute 720.
    QTest::newRow("begun in the night before") << qint64(-1) << qint64(1) << 1 << 60.0;
    QTest::newRow("running into the next shift") << qint64(719) << qint64(722) << 1 << 60.0;
    // An episode that covers the whole shift is cut at both ends to 720 minutes, 43200 s.
    QTest::newRow("longer than the shift") << qint64(-60) << qint64(800) << 1 << 43200.0;
    QTest::newRow("entirely before") << qint64(-30) << qint64(-5) << 0 << 0.0;
    // An alarm that begins at minute 720, the very end, is already outside, just like a batch at
    // that moment.
    QTest::newRow("entirely after") << qint64(720) << qint64(730) << 0 << 0.0;
  }
  void alarmEpisodeOverlap() {
    QFETCH(qint64, beginMin);
    QFETCH(qint64, endMin);
    QFETCH(int, episodes);
    QFETCH(double, seconds);
    // Both records of one alarm are given, its beginning and the finished episode. They must be
    // matched and counted once, so `unfinished` stays 0 below.
    const std::vector<JournalRecord> records = {
        Begin(3, kShiftStart + beginMin * kMinute),
        Episode(3, kShiftStart + beginMin * kMinute, kShiftStart + endMin * kMinute)};
    const ShiftReport r = BuildShiftReport(records, kShiftStart, kShiftEnd, kShiftEnd + kMinute);
    QCOMPARE(r.alarmEpisodes, episodes);
    QCOMPARE(r.alarmDurationS, seconds);
    if (episodes > 0) QCOMPARE(r.alarms[0].unfinished, 0);
  }

  void alarmsByCodeWithAnUnfinishedEpisode() {
    const std::vector<JournalRecord> records = {
        Episode(3, kShiftStart + 10 * kMinute, kShiftStart + 11 * kMinute),
        Episode(8, kShiftStart + 60 * kMinute, kShiftStart + 60 * kMinute + 30000),
        Episode(3, kShiftStart + 90 * kMinute, kShiftStart + 92 * kMinute),
        // Begun at 19:00 and still standing at 19:30, when the report is made.
        Begin(7, kShiftStart + 660 * kMinute),
    };
    // "Now" is 19:30, half an hour before the shift ends. The standing alarm is counted up to this
    // moment, 30 minutes or 1800 s, and not to the end of the shift.
    const ShiftReport r =
        BuildShiftReport(records, kShiftStart, kShiftEnd, kShiftStart + 690 * kMinute);
    QCOMPARE(r.alarms.size(), std::size_t(3));
    QCOMPARE(r.alarms[0].code, 3);
    QCOMPARE(r.alarms[0].episodes, 2);
    QCOMPARE(r.alarms[0].durationS, 180.0);
    QCOMPARE(r.alarms[0].text, std::string("Авария 3"));
    // The list goes by code, not by time: 7 comes before 8 although it began ten hours later.
    QCOMPARE(r.alarms[1].code, 7);
    QCOMPARE(r.alarms[1].unfinished, 1);
    QCOMPARE(r.alarms[1].durationS, 1800.0);
    QCOMPARE(r.alarms[2].code, 8);
    QCOMPARE(r.alarms[2].durationS, 30.0);
    QCOMPARE(r.alarmEpisodes, 4);
    // All codes together: 180 + 1800 + 30 = 2010 s, with the unfinished episode included.
    QCOMPARE(r.alarmDurationS, 2010.0);
  }

  void anEpisodeCutShortByAnUncleanStopEndsAtTheNextStart() {
    const std::vector<JournalRecord> records = {
        Begin(5, kShiftStart - 30 * kMinute),
        {0, At(kShiftStart + 20 * kMinute), "program_start", {}, {}},
        Begin(6, kShiftStart + 600 * kMinute),
        Episode(6, kShiftStart + 600 * kMinute, kShiftStart + 601 * kMinute)};
    // Alarm 5 never gets an end record, so the program start at 08:20 closes it; otherwise it
    // would run on to the end of the shift. The half hour before 08:00 is cut off. Alarm 6 has its
    // own end and is left as it is.
    const ShiftReport r = BuildShiftReport(records, kShiftStart, kShiftEnd, kShiftEnd);
    QCOMPARE(r.alarms.size(), std::size_t(2));
    QCOMPARE(r.alarms[0].code, 5);
    QCOMPARE(r.alarms[0].unfinished, 1);
    QCOMPARE(r.alarms[0].durationS, 1200.0);  // 08:00 to the start at 08:20
    QCOMPARE(r.alarms[1].unfinished, 0);
    QCOMPARE(r.alarms[1].durationS, 60.0);
  }

  // Where the console did not run, in minutes from the shift's start ("from-to" each).
  void periodsWithoutData_data() {
    QTest::addColumn<std::vector<JournalRecord>>("records");
    QTest::addColumn<qint64>("nowMinute");
    QTest::addColumn<QString>("gaps");
    QTest::addColumn<bool>("ran");
    const auto m = [](std::int64_t minute) { return kShiftStart + minute * kMinute; };
    using R = std::vector<JournalRecord>;
    // An empty journal means the program did not run, so the whole shift is one gap.
    QTest::newRow("nothing in the journal") << R{} << qint64(720) << "0-720" << false;
    QTest::newRow("running since yesterday") << R{Start(m(-900))} << qint64(720) << "" << true;
    QTest::newRow("started late") << R{Start(m(90))} << qint64(720) << "0-90" << true;
    QTest::newRow("stopped and started again")
        << R{Start(m(-5)), Stop(m(100)), Start(m(130))} << qint64(720) << "100-130" << true;
    // What counts is the state at the shift's start: a stop before it, with no start after, leaves
    // the shift without data, while a start long before it with no stop covers the shift in full.
    QTest::newRow("stopped before the shift")
        << R{Start(m(-300)), Stop(m(-100))} << qint64(720) << "0-720" << false;
    // The gap opens at minute 60, the last sign of life, and not at minute 200, when the unclean
    // stop was noted.
    QTest::newRow("killed: ends at its last record")
        << R{Start(m(-5)), Unclean(m(200), m(60)), Start(m(200))} << qint64(720) << "60-200"
        << true;
    QTest::newRow("stopped after the shift")
        << R{Start(m(-5)), Stop(m(800))} << qint64(900) << "" << true;
    // A gap may not reach into the future: with "now" at minute 300 it ends there and not at 720.
    // By the same rule a shift that has not begun has no gap, though nothing ran in it either.
    QTest::newRow("the shift still on: nothing after now")
        << R{Start(m(-5)), Stop(m(100))} << qint64(300) << "100-300" << true;
    QTest::newRow("the shift not begun") << R{} << qint64(-60) << "" << false;
    const auto s = [](std::int64_t second) { return kShiftStart + second * 1000; };
    // Stopped at second 600 and started at 659: 59 s is too short to list. The next row has
    // exactly 60 s and is listed, so the limit itself counts as a gap.
    QTest::newRow("a restart of 59 s is not listed")
        << R{Start(m(-5)), Stop(s(600)), Start(s(659))} << qint64(720) << "" << true;
    QTest::newRow("one of a minute is")
        << R{Start(m(-5)), Stop(m(10)), Start(m(11))} << qint64(720) << "10-11" << true;
  }
  void periodsWithoutData() {
    QFETCH(std::vector<JournalRecord>, records);
    QFETCH(qint64, nowMinute);
    QFETCH(QString, gaps);
    QFETCH(bool, ran);
    const ShiftReport r =
        BuildShiftReport(records, kShiftStart, kShiftEnd, kShiftStart + nowMinute * kMinute);
    QStringList found;
    for (const DataGap& g : r.gaps) {
      // Times become whole minutes from the shift's start, and several gaps would be joined by
      // spaces. An empty string thus stands for no gaps at all.
      found << QStringLiteral("%1-%2")
                   .arg((g.fromMs - kShiftStart) / kMinute)
                   .arg((g.toMs - kShiftStart) / kMinute);
    }
    QCOMPARE(found.join(QLatin1Char(' ')), gaps);
    QCOMPARE(r.ranInPeriod, ran);
  }

  void operatorsSeenInThePeriod() {
    const std::vector<JournalRecord> records = {
        Start(kShiftStart - 900 * kMinute, "night"),  // ended before the shift
        Stop(kShiftStart - 60 * kMinute),
        Start(kShiftStart - 30 * kMinute, "ivanov"),  // on when the shift began
        {0,
         At(kShiftStart + 30 * kMinute),
         "alarm_ack",
         {{"code", std::int64_t{8}},
          {"text", std::string("ОШИБКА при ПРИЕМЕ")},
          {"standing", true},
          {"user", std::string("petrov")},
          {"full_name", std::string("")}},
         {}},
        Stop(kShiftStart + 40 * kMinute),
        Start(kShiftStart + 50 * kMinute, "ivanov"),
        Start(kShiftEnd + kMinute, "evening"),  // after it
    };
    // The user of a run already going when the shift began is listed, and only once despite a
    // second start. Another is known solely from acknowledging an alarm. The runs that ended
    // before the shift or began after it add nobody.
    const ShiftReport r = BuildShiftReport(records, kShiftStart, kShiftEnd, kShiftEnd);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(r.operators, (std::vector<std::string>{"ivanov", "petrov"}));
    // Program starts and stops show who was there but are not listed as actions; the
    // acknowledgement is the only one.
    QCOMPARE(r.actions.size(), std::size_t(1));
    QCOMPARE(r.actions[0].text, std::string("Авария 8 квитирована: ОШИБКА при ПРИЕМЕ"));
    QCOMPARE(r.actions[0].who, std::string("petrov"));
  }

  void operatorActionsInTimeOrder() {
    // The records are out of time order on purpose: minutes 5, 1, 10, -1, 9 and 2. The report must
    // sort them to 1, 5, 9 and 10, dropping the command before the shift and the link message,
    // which is no operator's action.
    const std::vector<JournalRecord> records = {
        {0,
         At(kShiftStart + 5 * kMinute),
         "param_write",
         {{"name", std::string("Доза")},
          {"before", std::string("10.00")},
          {"field", std::string("     12000")}},
         {}},
        {0,
         At(kShiftStart + kMinute),
         "command",
         {{"name", std::string("Пуск")},
          {"user", std::string("ivanov")},
          {"full_name", std::string("Иванов Пётр")}},
         {}},
        {0,
         At(kShiftStart + 10 * kMinute),
         "port_switch",
         {{"from", std::string("/dev/ttyUSB0")},
          {"to", std::string("/dev/ttyUSB1")},
          {"user", std::string("petrov")},
          {"full_name", std::string("")}},
         {}},
        {0, At(kShiftStart - kMinute), "command", {{"name", std::string("Стоп")}}, {}},
        {0, At(kShiftStart + 9 * kMinute), "refused", {{"name", std::string("Обнулить")}}, {}},
        {0, At(kShiftStart + 2 * kMinute), "link", {{"text", std::string("нет устройства")}}, {}},
    };
    const ShiftReport r = BuildShiftReport(records, kShiftStart, kShiftEnd, kShiftEnd);
    QCOMPARE(r.actions.size(), std::size_t(4));
    QCOMPARE(r.actions[0].text, std::string("Команда «Пуск»"));
    // With a full name the login follows it in brackets; with an empty one, as in the port switch
    // below, the login stands alone.
    QCOMPARE(r.actions[0].who, std::string("Иванов Пётр (ivanov)"));
    QCOMPARE(r.actions[1].who, std::string(""));  // a record from before names were kept
    QCOMPARE(r.actions[3].text, std::string("Порт: /dev/ttyUSB0 → /dev/ttyUSB1"));
    QCOMPARE(r.actions[3].who, std::string("petrov"));
    // The written field is shown as it was sent, 12000, only without its leading spaces; it is not
    // converted to the form of the old value.
    QCOMPARE(r.actions[1].text, std::string("Доза: 10.00 → 12000"));
    QCOMPARE(r.actions[2].text, std::string("«Обнулить» не выполнено: идёт дозирование"));
  }
};

QTEST_APPLESS_MAIN(TstShiftReport)
#include "tst_shiftreport.moc"

// The plant report's sums over hand-made records: the batch groups as the database makes
// them, the episodes through the journal's pairing, who worked, the journals' heads; its
// paper and its tables. A single scale's figures agree with its shift report's.
#include <QTest>

#include "JournalTime.h"
#include "PlantReport.h"
#include "PlantReportLines.h"
#include "ShiftReport.h"

using namespace ormik;

namespace {

constexpr std::int32_t kMoscow = 3 * 3600;
constexpr std::int64_t kHourMs = 3600 * 1000;
// The period: 15.12.2026 00:00 to 16.12.2026 00:00, Moscow.
constexpr std::int64_t kFromMs = 1797282000000;
constexpr std::int64_t kToMs = kFromMs + 24 * kHourMs;

WallTime At(std::int64_t ms) {
  return {ms, kMoscow};
}

JournalRecord Batch(std::int64_t seq, std::int64_t ms, double net, std::int64_t places = 3,
                    std::vector<JournalField> more = {}) {
  JournalRecord r{seq, At(ms), "batch", {{"net_kg", net}, {"decimals", places}}, {}};
  for (JournalField& f : more) r.fields.push_back(std::move(f));
  return r;
}

JournalRecord ForOrder(std::int64_t seq, std::int64_t ms, double net, const std::string& product,
                       const std::string& verdictName) {
  return Batch(seq, ms, net, 2,
               {{"order", std::string("З-1")},
                {"product", product},
                {"verdict", verdictName.empty() ? JournalValue{} : JournalValue{verdictName}}});
}

JournalRecord Begin(std::int64_t seq, int code, std::int64_t ms) {
  return {seq,
          At(ms),
          "alarm_begin",
          {{"code", std::int64_t{code}}, {"text", std::string("Авария")}},
          {}};
}

JournalRecord End(std::int64_t seq, std::int64_t beginSeq, int code, std::int64_t beginMs,
                  std::int64_t endMs) {
  return {seq,
          At(endMs),
          "alarm",
          {{"code", std::int64_t{code}},
           {"text", std::string("Авария")},
           {"begin", LocalIsoText(At(beginMs))},
           {"end", LocalIsoText(At(endMs))},
           {"duration_s", static_cast<double>(endMs - beginMs) / 1000.0},
           {"begin_seq", beginSeq}},
          {}};
}

JournalRecord Start(std::int64_t seq, std::int64_t ms, const std::string& user,
                    const std::string& fullName) {
  return {seq, At(ms), "program_start", {{"user", user}, {"full_name", fullName}}, {}};
}

PlantReportInput InputFor(std::vector<std::string> scales) {
  PlantReportInput input;
  input.fromMs = kFromMs;
  input.toMs = kToMs;
  input.nowMs = kToMs + 2 * kHourMs;
  input.scales = std::move(scales);
  return input;
}

}  // namespace

class TstPlantReport : public QObject {
  Q_OBJECT

 private slots:
  // Batches by scale and product: whole ones counted and judged, flagged ones in the
  // kilograms only; the products named first, those outside an order last.
  void batchesByScaleAndProduct() {
    BatchTallies tallies;
    const std::int64_t t = kFromMs + kHourMs;
    tallies.Add("A", ForOrder(1, t, 12.02, "Цемент", "in"));
    tallies.Add("A", ForOrder(2, t, 12.10, "Цемент", "over"));
    tallies.Add("A", ForOrder(3, t, 11.90, "Цемент", "under"));
    JournalRecord flagged = ForOrder(4, t, 30.5, "Цемент", "");  // flagged, not judged
    flagged.Set("after_gap", true);
    tallies.Add("A", flagged);
    tallies.Add("A", Batch(5, t, 5.125, 3, {{"after_gap", true}}));
    tallies.Add("A", Batch(6, t, 4.0, 3));
    tallies.Add("B", ForOrder(1, t, 20.0, "Песок", "in"));
    tallies.Add("B", ForOrder(2, t, 20.0, "Цемент", "in"));
    tallies.Add("B", Batch(3, t, 2.5, 1, {{"unobserved", true}}));
    PlantReportInput input = InputFor({"A", "B", "C"});
    input.batches = tallies.Take();
    const PlantReport report = BuildPlantReport(input);
    QCOMPARE(report.scales.size(), std::size_t{3});
    const ScaleTotals& a = report.scales[0];
    QCOMPARE(a.name, std::string("A"));
    QCOMPARE(a.batches.count, std::int64_t{4});  // 12,02 12,10 11,90 4,0
    QCOMPARE(a.batches.afterGapCount, std::int64_t{2});
    QCOMPARE(GroupedText(a.batches.totalKg, 3),
             GroupedText(12.02 + 12.10 + 11.90 + 30.5 + 5.125 + 4.0, 3));
    QCOMPARE(a.batches.minKg, 4.0);
    QCOMPARE(a.batches.maxKg, 12.10);
    QCOMPARE(a.batches.kgPlaces, 3);
    QCOMPARE(a.verdicts.in, std::int64_t{1});
    QCOMPARE(a.verdicts.under, std::int64_t{1});
    QCOMPARE(a.verdicts.over, std::int64_t{1});
    QCOMPARE(a.verdicts.none, std::int64_t{1});
    QCOMPARE(a.products.size(), std::size_t{2});
    QCOMPARE(a.products[0].product, std::string("Цемент"));
    QCOMPARE(a.products[0].batches.count, std::int64_t{3});
    QCOMPARE(a.products[0].verdicts.out(), std::int64_t{2});
    QCOMPARE(a.products[1].product, std::string());  // outside an order, last
    const ScaleTotals& b = report.scales[1];
    QCOMPARE(b.batches.count, std::int64_t{2});
    QCOMPARE(b.batches.unobservedCount, std::int64_t{1});
    QCOMPARE(b.batches.kgPlaces, 2);
    // A scale with nothing in the period is reported with nothing.
    QCOMPARE(report.scales[2].batches.count, std::int64_t{0});
    QCOMPARE(report.scales[2].batches.totalKg, 0.0);
    // Over the plant: Песок, Цемент, then outside an order.
    QCOMPARE(report.products.size(), std::size_t{3});
    QCOMPARE(report.products[0].product, std::string("Песок"));
    QCOMPARE(report.products[1].product, std::string("Цемент"));
    QCOMPARE(report.products[1].batches.count, std::int64_t{4});
    QCOMPARE(report.total.count, std::int64_t{6});
    QCOMPARE(report.verdicts.in, std::int64_t{3});
    QCOMPARE(GroupedText(report.total.totalKg, 3),
             GroupedText(a.batches.totalKg + b.batches.totalKg, 3));
  }

  // One scale's figures are its shift report's figures over the same records.
  void aScaleAgreesWithItsShiftReport() {
    std::vector<JournalRecord> records;
    std::int64_t seq = 0;
    const auto add = [&](JournalRecord r) {
      r.seq = ++seq;
      records.push_back(std::move(r));
    };
    add(Start(0, kFromMs - 2 * kHourMs, "ivanov", "Иванов Пётр"));
    add(Begin(0, 3, kFromMs - kHourMs));  // runs over the period's beginning
    add(End(0, 2, 3, kFromMs - kHourMs, kFromMs + kHourMs));
    add(Batch(0, kFromMs + 2 * kHourMs, 12.5));
    add(Batch(0, kFromMs + 3 * kHourMs, 12.75, 3, {{"after_gap", true}}));
    add(Begin(0, 5, kFromMs + 4 * kHourMs));
    add(Start(0, kFromMs + 5 * kHourMs, "petrov", ""));  // cuts the episode short
    add(Begin(0, 8, kToMs - kHourMs));                   // stands past the period's end
    add(Batch(0, kToMs + kHourMs, 99.0));                // after the period
    const ShiftReport shift = BuildShiftReport(records, kFromMs, kToMs, kToMs + 2 * kHourMs);

    BatchTallies tallies;
    AlarmTallies alarms(kFromMs, kToMs, kToMs + 2 * kHourMs);
    PlantReportInput input = InputFor({"A"});
    for (const JournalRecord& r : records) {
      const bool inPeriod = r.at.utcMs >= kFromMs && r.at.utcMs < kToMs;
      if (r.kind == "batch" && inPeriod) tallies.Add("A", r);
      if (r.kind != "batch") alarms.Add("A", "s1", r);
      if (r.kind == "program_start" && inPeriod) {
        input.operators.push_back({"A", r.Text("user"), r.Text("full_name"), r.at.utcMs});
      }
    }
    input.runsBefore.push_back({"A", records[0]});
    input.batches = tallies.Take();
    input.alarms = alarms.Finish();
    const PlantReport plant = BuildPlantReport(input);
    const ScaleTotals& a = plant.scales[0];
    QCOMPARE(a.batches.count, shift.total.count);
    QCOMPARE(a.batches.totalKg, shift.total.totalKg);
    QCOMPARE(a.batches.afterGapCount, shift.total.afterGapCount);
    QCOMPARE(a.batches.meanKg, shift.total.meanKg);
    QCOMPARE(a.alarmEpisodes, shift.alarmEpisodes);
    QCOMPARE(a.alarmDurationS, shift.alarmDurationS);
    QCOMPARE(a.alarms.size(), shift.alarms.size());
    for (std::size_t i = 0; i < a.alarms.size(); ++i) {
      QCOMPARE(a.alarms[i].code, shift.alarms[i].code);
      QCOMPARE(a.alarms[i].durationS, shift.alarms[i].durationS);
      QCOMPARE(a.alarms[i].unfinished, shift.alarms[i].unfinished);
    }
    // 1 h of code 3 inside, 1 h of code 5 (cut short), 1 h of code 8 (standing).
    QCOMPARE(a.alarmDurationS, 3.0 * 3600);
    QCOMPARE(a.operators, shift.operators);
    QCOMPARE(a.operators, (std::vector<std::string>{"Иванов Пётр (ivanov)", "petrov"}));
  }

  // Each journal is paired on its own: an end in one never closes a beginning of another,
  // and the episodes of both count for their scale.
  void journalsArePairedApart() {
    AlarmTallies alarms(kFromMs, kToMs, kToMs);
    // Journal 1: a beginning whose run went on past the period (standing at its end).
    alarms.Add("A", "s1", Begin(1, 5, kToMs - 2 * kHourMs));
    // Journal 2 of the same scale: an old-style end (no begin_seq) of code 5 of its own.
    JournalRecord end = End(2, 0, 5, kFromMs + kHourMs, kFromMs + 2 * kHourMs);
    end.fields.pop_back();
    alarms.Add("A", "s2", Begin(1, 5, kFromMs + kHourMs));
    alarms.Add("A", "s2", end);
    alarms.Add("B", "s3", Begin(1, 7, kFromMs));
    alarms.Add("B", "s3", End(2, 1, 7, kFromMs, kFromMs + 60000));
    const auto byScale = alarms.Finish();
    QCOMPARE(byScale.size(), std::size_t{2});
    const std::vector<AlarmGroup>& a = byScale.at("A");
    QCOMPARE(a.size(), std::size_t{1});
    QCOMPARE(a[0].episodes, std::int64_t{2});
    QCOMPARE(a[0].unfinished, std::int64_t{1});
    QCOMPARE(a[0].durationS, 3.0 * 3600);
    QCOMPARE(byScale.at("B")[0].durationS, 60.0);
  }

  void operatorsFirstSeenFirst() {
    PlantReportInput input = InputFor({"A", "B"});
    input.operators = {{"A", "sidorov", "Сидоров Иван", kFromMs + 3 * kHourMs},
                       {"A", "petrov", "", kFromMs + kHourMs},
                       {"A", "ivanov", "Иванов Пётр", kFromMs + 2 * kHourMs},
                       {"B", "", "", kFromMs}};
    // The run on when the period began: its user first, even if seen again later.
    input.runsBefore = {{"A", Start(1, kFromMs - kHourMs, "ivanov", "Иванов Пётр")}};
    JournalRecord stop{
        2, At(kFromMs - 1000), "program_stop", {{"user", std::string("kozlov")}}, {}};
    input.runsBefore.push_back({"B", stop});
    const PlantReport report = BuildPlantReport(input);
    QCOMPARE(report.scales[0].operators, (std::vector<std::string>{"Иванов Пётр (ivanov)", "petrov",
                                                                   "Сидоров Иван (sidorov)"}));
    // A stop before the period: nobody worked its beginning; nameless records name nobody.
    QVERIFY(report.scales[1].operators.empty());
  }

  void thePaperAndTheTables() {
    BatchTallies tallies;
    tallies.Add("Весы 1", ForOrder(1, kFromMs + kHourMs, 1234.56, "=cmd|' /C calc'!A0", "in"));
    PlantReportInput input = InputFor({"Весы 1"});
    input.batches = tallies.Take();
    input.alarms["Весы 1"] = {AlarmGroup{8, "ОШИБКА при ПРИЕМЕ", 2, 3725.0, 1}};
    ChainHead older{"Весы 1", "aaaa", "PC-0", "/dev/ttyS0", 40, "", At(kFromMs), ""};
    ChainHead head{"Весы 1",
                   "5f0c",
                   "PC-1",
                   "/dev/ttyUSB0",
                   1234,
                   std::string(64, 'e'),
                   At(kToMs - 1000),
                   "передача журнала остановлена: расхождение журнала с базой "
                   "завода, запись №17"};
    input.heads = {older, head};
    const PlantReport report = BuildPlantReport(input);
    QCOMPARE(report.scales[0].heads[0].stream, std::string("5f0c"));  // the latest first
    const PlantReportHeading heading{"15.12.2026", "16.12.2026 08:00"};
    const QString text = QString::fromStdString(PlantReportLines(report, heading).PlainText());
    for (const char* expected :
         {"Сводный отчёт по весам завода", "Период: 15.12.2026", "Весы: Весы 1",
          "Весы 1 | 1 | 1 | 0 | 0 | 0\n", "Итого | 1 | 1 | 0 | 0 | 0\n",
          "Весы 1 | 1\u00a0234,56 | 1,235 | 1:02:05", "Итого | 1\u00a0234,56 | 1,235 | 1:02:05",
          "Весы 1 | 8 | ОШИБКА при ПРИЕМЕ (без записи конца: 1) | 2 | 1:02:05", "№1234", "eeeeeeee",
          "до начала цепочки, без хеша", "расхождение журнала с базой завода, запись №17",
          "--verify-journal --head ЖУРНАЛ:№:ХЕШ", "Составил"}) {
      QVERIFY2(text.contains(QString::fromUtf8(expected)),
               qPrintable(QString::fromUtf8(expected) + "\n" + text));
    }
    const std::vector<CsvTable> tables = PlantReportTables(report, heading);
    QCOMPARE(tables.size(), std::size_t{4});
    const CsvTable& batches = tables[0];
    QCOMPARE(batches.rows[0][1], std::string("=cmd|' /C calc'!A0"));
    QVERIFY(std::find(batches.outsideColumns.begin(), batches.outsideColumns.end(), 1) !=
            batches.outsideColumns.end());
    // Numbers for a spreadsheet: a decimal comma, no grouping.
    QCOMPARE(batches.rows[0].back(), std::string("1234,56"));
    QCOMPARE(tables[1].rows[0].back(), std::string("3725"));
    QCOMPARE(tables[3].rows.size(), std::size_t{2});
  }
};

QTEST_APPLESS_MAIN(TstPlantReport)
#include "tst_plantreport.moc"

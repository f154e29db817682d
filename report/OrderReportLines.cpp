#include "OrderReportLines.h"

#include "DayTime.h"
#include "JournalFormat.h"
#include "JournalKinds.h"
#include "OrderPaperTexts.h"
#include "OrderRecords.h"
#include "RecordText.h"

namespace ormik {

namespace {

using Kind = PaperLine::Kind;

// №, time, net, verdict, the record's seq.
const PaperColumns kBatchColumns = {
    {0.14, false}, {0.26, false}, {0.16, true}, {0.28, false}, {0.16, true}};
// №, time, net, deviation from Доза, verdict.
const PaperColumns kOutColumns = {
    {0.14, false}, {0.26, false}, {0.16, true}, {0.18, true}, {0.26, false}};
// Begin, end, code, alarm, time within the order.
const PaperColumns kAlarmColumns = {
    {0.24, false}, {0.24, false}, {0.07, true}, {0.29, false}, {0.16, true}};

std::string Who(const JournalRecord& r) {
  const std::string who = WhoText(r);
  return who.empty() ? r.Text("user") : who;
}

std::string WhoAndWhen(const JournalRecord& r) {
  const std::string who = Who(r);
  return DateTimeText(r.at) + (who.empty() ? "" : ", " + who);
}

std::string Kg(double kg, int places) {
  return GroupedText(kg, places);
}

std::string CountOf(std::int64_t n) {
  return std::to_string(n);
}

void AddHeader(PaperLines& out, const OrderReport& report, const OrderReportHeading& heading) {
  const ProductionOrder& order = report.order;
  out.title = "Отчёт по заказу " + order.id;
  out.Add(Kind::Title, {"Отчёт по заказу"});
  out.Text("Весы: " + heading.scaleName);
  out.Text("Заказ: " + order.id);
  out.Text("Продукт: " + order.product);
  out.Text("Лот: " + order.lot);
  out.Text("Заказчик: " + (order.customer.empty() ? std::string("не указан") : order.customer));
  out.Text("Доза: " + OrderDoseText(order) + ", допуск " + OrderToleranceText(order));
  out.Text("План: " + OrderPlanText(order));
  if (!order.note.empty()) out.Text("Примечание: " + order.note);
  out.Text("Начат: " + WhoAndWhen(report.start));
  if (report.end) {
    out.Text("Окончен: " + WhoAndWhen(*report.end) + " — " +
             OrderStatusText(report.end->Text("status")));
  } else {
    out.Text("Окончен: нет, заказ идёт");
  }
  out.Text("Составлен: " + heading.madeAt);
  out.Add(Kind::Gap, {});
}

void AddBatches(PaperLines& out, const OrderReport& report) {
  out.Add(Kind::Section, {"Партии"});
  if (report.batches.empty()) {
    out.Text("Партий по заказу нет.");
    out.Add(Kind::Gap, {});
    return;
  }
  out.Add(Kind::Header, {"№", "Время", "Нетто, кг", "Вердикт", "Запись"}, &kBatchColumns);
  for (const JournalRecord& b : report.batches) {
    out.Add(Kind::Row,
            {BatchNumberText(b), DateTimeText(b.at), Kg(BatchNetKg(b), KgPlaces(b)),
             BatchVerdictWords(b), "№" + std::to_string(b.seq)},
            &kBatchColumns);
  }
  out.Add(Kind::Total,
          {"Итого", CountText(report.batchCount, "партия", "партии", "партий"),
           Kg(report.kg, report.kgPlaces), "", ""},
          &kBatchColumns);
  out.Add(Kind::Gap, {});
}

void AddTotals(PaperLines& out, const OrderReport& report) {
  const ProductionOrder& order = report.order;
  out.Add(Kind::Section, {"Итоги"});
  out.Text("Партий: " + CountOf(report.batchCount) +
           (order.batches ? " из " + CountOf(*order.batches) : std::string()));
  out.Text("Всего: " + Kg(report.kg, report.kgPlaces) + " кг" +
           (order.totalKg ? " из " + OrderPlanText(order) : std::string()) + " (" +
           GroupedText(report.kg / 1000.0, 3) + " т)");
  out.Text("В допуске: " + CountOf(report.inTolerance) +
           "; вне допуска: " + CountOf(report.OutOfTolerance()) + " (недовес " +
           CountOf(report.under) + ", перевес " + CountOf(report.over) + ")");
  if (report.withoutVerdict > 0) {
    out.Text("Без вердикта (после перерыва или не наблюдались): " + CountOf(report.withoutVerdict));
  }
  if (const std::string mismatch = report.Mismatch(); !mismatch.empty()) out.Text(mismatch);
  out.Add(Kind::Gap, {});
}

void AddOutOfTolerance(PaperLines& out, const OrderReport& report) {
  out.Add(Kind::Section, {"Партии вне допуска"});
  if (report.OutOfTolerance() == 0) {
    out.Text("Партий вне допуска нет.");
    out.Add(Kind::Gap, {});
    return;
  }
  out.Add(Kind::Header, {"№", "Время", "Нетто, кг", "От Дозы, кг", "Вердикт"}, &kOutColumns);
  for (const JournalRecord& b : report.batches) {
    const std::string verdict = b.Text("verdict");
    if (verdict != verdict::kUnder && verdict != verdict::kOver) continue;
    const double net = BatchNetKg(b);
    out.Add(Kind::Row,
            {BatchNumberText(b), DateTimeText(b.at), Kg(net, KgPlaces(b)),
             SignedText(net - report.order.doseKg, KgPlaces(b)), VerdictText(verdict)},
            &kOutColumns);
  }
  out.Add(Kind::Gap, {});
}

std::string EpisodeEndText(const AlarmEpisode& e) {
  switch (e.state) {
    case EpisodeState::Ended:
      return e.end ? DateTimeText(*e.end) : "";
    case EpisodeState::CutShort:
      return "прервана остановкой программы";
    case EpisodeState::Standing:
      break;
  }
  return "идёт";
}

void AddAlarms(PaperLines& out, const OrderReport& report) {
  out.Add(Kind::Section, {"Аварии во время заказа"});
  if (report.alarms.empty()) {
    out.Text("Аварий во время заказа не было.");
    out.Add(Kind::Gap, {});
    return;
  }
  out.Add(Kind::Header, {"Начало", "Конец", "Код", "Авария", "Длительность"}, &kAlarmColumns);
  double total = 0.0;
  for (const OrderAlarm& a : report.alarms) {
    total += a.durationS;
    out.Add(Kind::Row,
            {DateTimeText(a.episode.begin), EpisodeEndText(a.episode),
             std::to_string(a.episode.code), a.episode.text, DurationText(a.durationS)},
            &kAlarmColumns);
  }
  out.Add(
      Kind::Total,
      {"Итого", "", "",
       CountText(static_cast<std::int64_t>(report.alarms.size()), "случай", "случая", "случаев"),
       DurationText(total)},
      &kAlarmColumns);
  out.Add(Kind::Gap, {});
}

}  // namespace

PaperLines OrderReportLines(const OrderReport& report, const OrderReportHeading& heading) {
  PaperLines out;
  AddHeader(out, report, heading);
  AddBatches(out, report);
  AddTotals(out, report);
  AddOutOfTolerance(out, report);
  AddAlarms(out, report);
  for (std::string& line : SoftwareLines(report.software)) out.Text(std::move(line));
  for (std::string& line : SealLines(report.seal, "по заказу")) out.Text(std::move(line));
  out.Add(Kind::Signature, {"Оператор"});
  out.Add(Kind::Signature, {"Проверил"});
  return out;
}

}  // namespace ormik

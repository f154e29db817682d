/*
 * Turns a gathered order report into the lines of its paper. OrderReportLines calls one Add
 * function per section, and each appends to the same PaperLines, so the order of the calls is the
 * order on the page. Sections with nothing to list say so in a sentence, while the two recipe
 * sections are left out entirely for an order of one dose. In each table the column shares add up
 * to 1, and header, rows and total carry one cell per column, so a new column means changing all
 * of them together.
 */
#include "OrderReportLines.h"

#include "DayTime.h"
#include "JournalFormat.h"
#include "JournalKinds.h"
#include "OrderFollow.h"
#include "OrderPaperTexts.h"
#include "OrderRecords.h"
#include "OrderTexts.h"
#include "RecipeComponents.h"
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
// A recipe order's batches: №, component, time, net, verdict, the record's seq.
const PaperColumns kRecipeBatchColumns = {{0.08, false}, {0.24, false}, {0.22, false},
                                          {0.13, true},  {0.21, false}, {0.12, true}};
// №, component, its dose, what it got, the deviation, its verdict.
const PaperColumns kComponentColumns = {{0.08, false}, {0.26, false}, {0.14, true},
                                        {0.14, true},  {0.14, true},  {0.24, false}};
// A recipe order's batches out of tolerance: №, component, net, deviation of its component,
// verdict.
const PaperColumns kRecipeOutColumns = {
    {0.08, false}, {0.34, false}, {0.16, true}, {0.18, true}, {0.24, false}};
// Time, what, who.
const PaperColumns kEventColumns = {{0.24, false}, {0.52, false}, {0.24, false}};
// Begin, end, code, alarm, time within the order.
const PaperColumns kAlarmColumns = {
    {0.24, false}, {0.24, false}, {0.07, true}, {0.29, false}, {0.16, true}};

// Falls back to the record's "user" field when WhoText finds nothing; the result can still be
// empty, and WhoAndWhen then drops the comma as well.
std::string Who(const JournalRecord& r) {
  const std::string who = WhoText(r);
  return who.empty() ? r.Text("user") : who;
}

std::string WhoAndWhen(const JournalRecord& r) {
  const std::string who = Who(r);
  return DateTimeText(r.at) + (who.empty() ? "" : ", " + who);
}

// Gives the number without a unit: the table headings already say "кг", and running text has to
// append it.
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
  // Whether the controller held that Доза: a write it did not confirm is said here.
  if (const std::string held = report.startDose.Text(report.end.has_value()); !held.empty()) {
    out.Text("Доза на контроллере: " + held);
  }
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

// `batches`: the report's, which the component's indices name.
std::string ComponentVerdictWords(const ComponentResult& c,
                                  const std::vector<JournalRecord>& batches) {
  if (c.batches.empty()) return "не дозирован";
  std::string words;
  if (c.verdict) {
    words = VerdictText(VerdictName(*c.verdict));
  } else {
    // Unjudged for a flagged batch among its own: that batch's flag says why.
    for (const std::size_t i : c.batches) {
      // The first batch with a flag text supplies the reason and later ones are passed over. The
      // bounds check keeps an index outside `batches` from being read.
      if (words.empty() && i < batches.size()) words = BatchFlagsText(batches[i]);
    }
    words = words.empty() ? std::string("нет") : "нет: " + words;
  }
  // Added to a judged and an unjudged component alike, since the decision to go on is separate
  // from the verdict.
  if (c.continued) words += ", продолжено";
  return words;
}

// A recipe order's components: what each was to get and what it got, with the deviation
// and the verdict of its batches together.
void AddComponents(PaperLines& out, const OrderReport& report) {
  if (!report.order.IsRecipe()) return;
  out.Add(Kind::Section, {"Компоненты"});
  out.Add(Kind::Header, {"№", "Компонент", "Доза, кг", "Набрано, кг", "Отклонение, кг", "Вердикт"},
          &kComponentColumns);
  // The run number is shown only when the recipe is repeated: component 3 of run 2 is "2.3", while
  // in a single run it is plain "3".
  const bool runs = RecipeRuns(report.order) > 1;
  for (const ComponentResult& c : report.components) {
    // A component without batches has no weighing to take places from, so its zero is shown with
    // the report's places. Its deviation is a dash, because the full dose as a shortfall would
    // look like a bad weighing.
    const int places = c.batches.empty() ? report.kgPlaces : c.places;
    out.Add(Kind::Row,
            {(runs ? std::to_string(c.step.run) + "." : std::string()) +
                 std::to_string(c.step.component),
             c.name, Kg(c.targetKg, PlacesShowing(c.targetKg, 2)), Kg(c.actualKg, places),
             c.batches.empty() ? "—" : SignedText(c.DeviationKg(), places),
             ComponentVerdictWords(c, report.batches)},
            &kComponentColumns);
  }
  out.Add(Kind::Gap, {});
}

void AddBatches(PaperLines& out, const OrderReport& report) {
  out.Add(Kind::Section, {"Партии"});
  if (report.batches.empty()) {
    out.Text("Партий по заказу нет.");
    out.Add(Kind::Gap, {});
    return;
  }
  const std::string total = CountText(report.batchCount, "партия", "партии", "партий");
  // The recipe table has a component column that the plain one lacks, so the two are built
  // separately, each with its own columns. The recipe branch returns early to keep the plain table
  // from following it.
  if (report.order.IsRecipe()) {
    out.Add(Kind::Header, {"№", "Компонент", "Время", "Нетто, кг", "Вердикт", "Запись"},
            &kRecipeBatchColumns);
    for (const JournalRecord& b : report.batches) {
      out.Add(Kind::Row,
              {BatchNumberText(b), BatchComponentText(b, report.order), DateTimeText(b.at),
               Kg(BatchNetKg(b), KgPlaces(b)), BatchVerdictWords(b), "№" + std::to_string(b.seq)},
              &kRecipeBatchColumns);
    }
    out.Add(Kind::Total, {"Итого", total, "", Kg(report.kg, report.kgPlaces), "", ""},
            &kRecipeBatchColumns);
    out.Add(Kind::Gap, {});
    return;
  }
  out.Add(Kind::Header, {"№", "Время", "Нетто, кг", "Вердикт", "Запись"}, &kBatchColumns);
  // Each row shows the places of its own record, while the total uses the most places found among
  // the batches; the two can therefore differ within one column.
  for (const JournalRecord& b : report.batches) {
    out.Add(Kind::Row,
            {BatchNumberText(b), DateTimeText(b.at), Kg(BatchNetKg(b), KgPlaces(b)),
             BatchVerdictWords(b), "№" + std::to_string(b.seq)},
            &kBatchColumns);
  }
  out.Add(Kind::Total, {"Итого", total, Kg(report.kg, report.kgPlaces), "", ""}, &kBatchColumns);
  out.Add(Kind::Gap, {});
}

void AddTotals(PaperLines& out, const OrderReport& report) {
  const ProductionOrder& order = report.order;
  out.Add(Kind::Section, {"Итоги"});
  // A recipe order plans kilograms, not batches: corrections are batches too.
  const std::optional<std::int64_t> plannedBatches = PlannedBatches(order);
  out.Text("Партий: " + CountOf(report.batchCount) +
           (plannedBatches ? " из " + CountOf(*plannedBatches) : std::string()));
  // A recipe's planned weight is computed and needs its unit added here, whereas OrderPlanText for
  // an order in kilograms already includes it. An order planned in batches gets no planned weight.
  // For 119 kg of 120 at two places the line reads "Всего: 119,00 кг из 120,00 кг (0,119 т)".
  const std::string planned = order.IsRecipe()
                                  ? " из " + Kg(PlannedKg(order), report.kgPlaces) + " кг"
                              : order.totalKg ? " из " + OrderPlanText(order)
                                              : std::string();
  out.Text("Всего: " + Kg(report.kg, report.kgPlaces) + " кг" + planned + " (" +
           GroupedText(report.kg / 1000.0, 3) + " т)");
  out.Text("В допуске: " + CountOf(report.inTolerance) +
           "; вне допуска: " + CountOf(report.OutOfTolerance()) + " (недовес " +
           CountOf(report.under) + ", перевес " + CountOf(report.over) + ")");
  if (report.withoutVerdict > 0) {
    out.Text("Без вердикта (после перерыва или не наблюдались): " + CountOf(report.withoutVerdict));
  }
  // Printed right under the totals it concerns, so the reader sees that the end record disagrees
  // with the batches listed above.
  if (const std::string mismatch = report.Mismatch(); !mismatch.empty()) out.Text(mismatch);
  out.Add(Kind::Gap, {});
}

void AddOutOfTolerance(PaperLines& out, const OrderReport& report) {
  out.Add(Kind::Section, {"Партии вне допуска"});
  // The sum of under and over decides whether there is a table at all; the rows are then picked
  // batch by batch with BatchOutOfTolerance.
  if (report.OutOfTolerance() == 0) {
    out.Text("Партий вне допуска нет.");
    out.Add(Kind::Gap, {});
    return;
  }
  const bool recipe = report.order.IsRecipe();
  // Both layouts have five columns, which lets one loop fill either. Only the second cell and the
  // heading of the fourth change with the kind of order.
  const PaperColumns* columns = recipe ? &kRecipeOutColumns : &kOutColumns;
  out.Add(Kind::Header,
          {"№", recipe ? "Компонент" : "Время", "Нетто, кг",
           recipe ? "От дозы компонента, кг" : "От Дозы, кг", "Вердикт"},
          columns);
  for (const JournalRecord& b : report.batches) {
    if (!BatchOutOfTolerance(b)) continue;
    // For a recipe batch this is the component's total so far against its dose, not this batch's
    // net, so the net and deviation cells of a row need not relate directly.
    const std::optional<double> deviation = BatchDeviationKg(b, report.order);
    out.Add(Kind::Row,
            {BatchNumberText(b), recipe ? BatchComponentText(b, report.order) : DateTimeText(b.at),
             Kg(BatchNetKg(b), KgPlaces(b)),
             deviation ? SignedText(*deviation, KgPlaces(b)) : std::string("—"),
             VerdictText(b.Text("verdict"))},
            columns);
  }
  out.Add(Kind::Gap, {});
}

// A recipe's sequence: the operator's decisions and where it stopped, with who and when.
void AddRecipeEvents(PaperLines& out, const OrderReport& report) {
  if (!report.order.IsRecipe()) return;
  out.Add(Kind::Section, {"Решения и остановки рецепта"});
  // An empty list is stated in words, so that a recipe that ran straight through can be told from
  // a section that was left out.
  if (report.recipeEvents.empty()) {
    out.Text("Рецепт не останавливался, отклонений не принимали.");
    out.Add(Kind::Gap, {});
    return;
  }
  out.Add(Kind::Header, {"Время", "Что", "Кто"}, &kEventColumns);
  for (const JournalRecord& r : report.recipeEvents) {
    out.Add(Kind::Row, {DateTimeText(r.at), RecordText(r), Who(r)}, &kEventColumns);
  }
  out.Add(Kind::Gap, {});
}

// An ended episode shows its end time, or an empty cell if it has none. A standing one leaves the
// switch and reads "идёт", even when the order itself is already over.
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
    // Durations are already cut to the order's span and are summed one by one, so alarms that
    // overlap count separately: two that stand through the same 60 s add up to 120 s.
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

// The software and seal lines come after all sections and before the signatures, so those who sign
// do so below the record the seal names. Unlike the batch ticket, the report has a second
// signature, for the person who checked it.
PaperLines OrderReportLines(const OrderReport& report, const OrderReportHeading& heading) {
  PaperLines out;
  AddHeader(out, report, heading);
  AddComponents(out, report);
  AddBatches(out, report);
  AddTotals(out, report);
  AddOutOfTolerance(out, report);
  AddRecipeEvents(out, report);
  AddAlarms(out, report);
  for (std::string& line : SoftwareLines(report.software)) out.Text(std::move(line));
  for (std::string& line : SealLines(report.seal, "по заказу")) out.Text(std::move(line));
  out.Add(Kind::Signature, {"Оператор"});
  out.Add(Kind::Signature, {"Проверил"});
  return out;
}

}  // namespace ormik

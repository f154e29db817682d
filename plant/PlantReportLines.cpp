/*
 * Lays out a finished PlantReport twice: as paper lines for print and as CSV tables.
 * PlantReportLines calls the Add functions in page order, each appending a section and the gap
 * after it to one PaperLines. PlantReportTables builds four tables from the same totals, with
 * plainer numbers and columns for what the paper tells in notes. Nothing is summed again here, so
 * both outputs show the same figures.
 */
#include "PlantReportLines.h"

#include "DayTime.h"
#include "DecimalText.h"
#include "JournalFormat.h"
#include "RecordText.h"

namespace ormik {

namespace {

using Kind = PaperLine::Kind;

constexpr char kOutsideOrders[] = "вне заказа";

// Весы, партий, в допуске, недовес, перевес, вне заказа; then весы, кг, т, аварии: two
// tables, so that a plant's year fits (10 512 000 batches, 126 144 000,00 kg).
const PaperColumns kScaleCountColumns = {{0.20, false}, {0.16, true}, {0.16, true},
                                         {0.16, true},  {0.16, true}, {0.16, true}};
// The widths in each of these sets are shares that add up to 1, here 0.25 + 0.30 + 0.22 + 0.23;
// widening one column means narrowing another. The rows are given the address of a set, so it has
// to outlive the function that adds them.
const PaperColumns kScaleMassColumns = {{0.25, false}, {0.30, true}, {0.22, true}, {0.23, true}};
// Продукт, партий, в допуске, вне допуска, кг.
const PaperColumns kProductColumns = {
    {0.28, false}, {0.17, true}, {0.17, true}, {0.17, true}, {0.21, true}};
// Весы, продукт, партий, в допуске, вне допуска, кг.
const PaperColumns kScaleProductColumns = {{0.15, false}, {0.205, false}, {0.145, true},
                                           {0.145, true}, {0.145, true},  {0.21, true}};
// Весы, код, авария, случаев, длительность.
const PaperColumns kAlarmColumns = {
    {0.19, false}, {0.07, true}, {0.44, false}, {0.13, true}, {0.17, true}};
// Весы, операторы.
const PaperColumns kOperatorColumns = {{0.19, false}, {0.81, false}};

std::string Count(std::int64_t n) {
  // A double holds whole numbers exactly up to 2^53, far above the counts a plant reaches.
  return GroupedText(static_cast<double>(n), 0);
}

std::string Kg(double kg, int places) {
  return GroupedText(kg, places);
}

std::string Tonnes(double kg) {
  // Three places keep the tonnes to the kilogram: 1234 kg is 1,234 t.
  return GroupedText(kg / 1000.0, 3);
}

std::string ProductName(const std::string& product) {
  return product.empty() ? kOutsideOrders : product;
}

// The scale's rows, or the plant's total: its batches, and its kilograms and alarms.
std::vector<std::string> CountCells(const std::string& name, const BatchGroup& g,
                                    const VerdictCounts& v) {
  // The last four cells split the count of whole batches: 100 may be 90 in, 4 under, 3 over and 3
  // without a verdict. The cells must stay in the order of kScaleCountColumns and its header.
  return {name, Count(g.count), Count(v.in), Count(v.under), Count(v.over), Count(v.none)};
}

std::vector<std::string> MassCells(const std::string& name, const BatchGroup& g, double alarmS) {
  // These kilograms include the flagged records that the count table leaves out, so dividing them
  // by that count need not give the mean.
  return {name, Kg(g.totalKg, g.kgPlaces), Tonnes(g.totalKg), DurationText(alarmS)};
}

std::vector<std::string> ProductCells(const ProductTotals& p) {
  // Under and over are folded into one cell. Batches without a verdict appear in the count alone,
  // so the cells need not add up: 10 batches may be 7 in and 2 out, with 1 unjudged.
  return {ProductName(p.product), Count(p.batches.count), Count(p.verdicts.in),
          Count(p.verdicts.out()), Kg(p.batches.totalKg, p.batches.kgPlaces)};
}

// "после перерыва: 2 записи, 12,500 кг": batch records in the kilograms only.
std::string FlaggedText(const char* flag, std::int64_t count, double kg, int places) {
  // The three noun forms are those Russian needs after 1, 2 and 5.
  return std::string(flag) + ": " + CountText(count, "запись", "записи", "записей") + ", " +
         Kg(kg, places) + " кг";
}

std::string ScaleNames(const PlantReport& report) {
  std::string names;
  for (const ScaleTotals& s : report.scales) names += (names.empty() ? "" : ", ") + s.name;
  return names.empty() ? "не выбраны" : names;
}

void AddHeading(PaperLines& out, const PlantReport& report, const PlantReportHeading& h) {
  // The document's title carries the period because it stands alone; the printed title does not,
  // as the period follows on its own line.
  out.title = "Сводный отчёт по весам завода: " + h.period;
  out.Add(Kind::Title, {"Сводный отчёт по весам завода"});
  out.Text("Период: " + h.period);
  out.Text("Весы: " + ScaleNames(report));
  out.Text("Составлен: " + h.madeAt + ", по базе завода");
  out.Add(Kind::Gap, {});
}

void AddScales(PaperLines& out, const PlantReport& report) {
  out.Add(Kind::Section, {"Итоги по весам"});
  out.Add(Kind::Header, {"Весы", "Партий", "В допуске", "Недовес", "Перевес", "Вне заказа"},
          &kScaleCountColumns);
  // A chosen scale without batches still gets its row, of zeros, so the reader sees it was asked
  // for.
  for (const ScaleTotals& s : report.scales) {
    out.Add(Kind::Row, CountCells(s.name, s.batches, s.verdicts), &kScaleCountColumns);
  }
  out.Add(Kind::Total, CountCells("Итого", report.total, report.verdicts), &kScaleCountColumns);
  out.Add(Kind::Gap, {});
  out.Add(Kind::Header, {"Весы", "Всего, кг", "Всего, т", "Аварии"}, &kScaleMassColumns);
  for (const ScaleTotals& s : report.scales) {
    out.Add(Kind::Row, MassCells(s.name, s.batches, s.alarmDurationS), &kScaleMassColumns);
  }
  out.Add(Kind::Total, MassCells("Итого", report.total, report.alarmDurationS), &kScaleMassColumns);
  // Flagged records count in the kilograms only; the lines say how much of them they are.
  for (const ScaleTotals& s : report.scales) {
    const BatchGroup& g = s.batches;
    // A scale may get this line, the next one, both or neither; the places are those of its row,
    // so the figures can be set against its total.
    if (g.afterGapCount > 0) {
      out.Text(s.name + ": " +
               FlaggedText(kAfterGapText, g.afterGapCount, g.afterGapKg, g.kgPlaces));
    }
    if (g.unobservedCount > 0) {
      out.Text(s.name + ": " +
               FlaggedText(kUnobservedText, g.unobservedCount, g.unobservedKg, g.kgPlaces));
    }
  }
  out.Text(
      "Партий — партий, взвешенных целиком; записи после перерыва связи и не "
      "наблюдавшиеся входят только во «Всего». Аварии — их время в периоде.");
  out.Add(Kind::Gap, {});
}

void AddProducts(PaperLines& out, const PlantReport& report) {
  out.Add(Kind::Section, {"По продуктам"});
  // Flagged records make a product entry too, so this holds only when the chosen scales have no
  // tallies at all. A period of flagged records alone prints the tables, with 0 batches and their
  // kilograms.
  if (report.products.empty()) {
    out.Text("Партий за период нет.");
    out.Add(Kind::Gap, {});
    return;
  }
  out.Add(Kind::Header, {"Продукт", "Партий", "В допуске", "Вне допуска", "Всего, кг"},
          &kProductColumns);
  for (const ProductTotals& p : report.products) {
    out.Add(Kind::Row, ProductCells(p), &kProductColumns);
  }
  // Taken from the report's total, not added up from the printed rows, whose kilograms are already
  // rounded.
  out.Add(Kind::Total,
          {"Итого", Count(report.total.count), Count(report.verdicts.in),
           Count(report.verdicts.out()), Kg(report.total.totalKg, report.total.kgPlaces)},
          &kProductColumns);
  out.Add(Kind::Gap, {});

  out.Add(Kind::Section, {"Продукты по весам"});
  out.Add(Kind::Header, {"Весы", "Продукт", "Партий", "В допуске", "Вне допуска", "Всего, кг"},
          &kScaleProductColumns);
  for (const ScaleTotals& s : report.scales) {
    for (const ProductTotals& p : s.products) {
      std::vector<std::string> cells = ProductCells(p);
      // The plant's product table has five cells; the scale's name in front makes the six that
      // kScaleProductColumns expects.
      cells.insert(cells.begin(), s.name);
      out.Add(Kind::Row, std::move(cells), &kScaleProductColumns);
    }
  }
  out.Add(Kind::Gap, {});
}

void AddAlarms(PaperLines& out, const PlantReport& report) {
  out.Add(Kind::Section, {"Аварии"});
  // The plant's episode count decides for the whole section. Once there is one episode, scales
  // without alarms simply have no rows.
  if (report.alarmEpisodes == 0) {
    out.Text("Аварий за период не было.");
    out.Add(Kind::Gap, {});
    return;
  }
  out.Add(Kind::Header, {"Весы", "Код", "Авария", "Случаев", "Длительность"}, &kAlarmColumns);
  for (const ScaleTotals& s : report.scales) {
    for (const AlarmGroup& g : s.alarms) {
      std::string text = g.text;
      // Episodes without an end record are noted beside the text instead of taking a column; they
      // are part of the count in the next cell, not added to it.
      if (g.unfinished > 0) text += " (без записи конца: " + std::to_string(g.unfinished) + ")";
      out.Add(Kind::Row,
              {s.name, std::to_string(g.code), text, Count(g.episodes), DurationText(g.durationS)},
              &kAlarmColumns);
    }
  }
  out.Add(Kind::Total,
          {"Итого", "", "", Count(report.alarmEpisodes), DurationText(report.alarmDurationS)},
          &kAlarmColumns);
  out.Add(Kind::Gap, {});
}

void AddOperators(PaperLines& out, const PlantReport& report) {
  out.Add(Kind::Section, {"Операторы"});
  out.Add(Kind::Header, {"Весы", "Операторы"}, &kOperatorColumns);
  for (const ScaleTotals& s : report.scales) {
    std::string names;
    for (const std::string& who : s.operators) names += (names.empty() ? "" : ", ") + who;
    // A scale whose records name nobody keeps its row and says so, unlike in the CSV table, where
    // it has none.
    out.Add(Kind::Row, {s.name, names.empty() ? "нет данных" : names}, &kOperatorColumns);
  }
  out.Add(Kind::Gap, {});
}

// A journal's head as one paragraph, its hash on a line of its own: a hash never wraps, and
// is copied from the PDF whole.
std::string HeadText(const std::string& scale, const ChainHead& h) {
  std::string text = scale + ": журнал " + h.stream + " (" + h.host + ", " + h.port +
                     "), запись №" + std::to_string(h.seq) + " от " + DateTimeText(h.at);
  // An empty hash is spelled out as a record from before the chain, so that a blank is not taken
  // for a printing error.
  return text + (h.hash.empty() ? ", до начала цепочки, без хеша" : ", хеш SHA-256:\n" + h.hash);
}

void AddHeads(PaperLines& out, const PlantReport& report) {
  out.Add(Kind::Section, {"Журналы весов на конец периода"});
  // Set by the first head of any scale; without one the closing hint on checking a file would have
  // nothing to refer to.
  bool any = false;
  for (const ScaleTotals& s : report.scales) {
    if (s.heads.empty()) out.Text(s.name + ": записей в базе нет");
    for (const ChainHead& h : s.heads) {
      any = true;
      out.Text(HeadText(s.name, h));
      // Printed only for a journal whose replication has stopped; the indent ties it to the head
      // above.
      if (!h.problem.empty()) out.Text("    передача в базу: " + h.problem);
    }
  }
  if (any) {
    out.Text(
        "Файл журнала на ПК весов проверяют по его последней записи: ormik-console "
        "--verify-journal --head ЖУРНАЛ:№:ХЕШ");
  }
  out.Add(Kind::Gap, {});
}

std::string Plain(double value, int places) {
  // The tables skip GroupedText, whose digit groups serve a reader of the paper rather than a
  // spreadsheet.
  return DecimalText(value, places);
}

}  // namespace

PaperLines PlantReportLines(const PlantReport& report, const PlantReportHeading& heading) {
  PaperLines out;
  AddHeading(out, report, heading);
  AddScales(out, report);
  AddProducts(out, report);
  AddAlarms(out, report);
  AddOperators(out, report);
  AddHeads(out, report);
  // Last on purpose: the signature stands under everything the report states.
  out.Add(Kind::Signature, {"Составил"});
  return out;
}

std::vector<CsvTable> PlantReportTables(const PlantReport& report,
                                        const PlantReportHeading& heading) {
  std::vector<CsvTable> tables;
  CsvTable batches;
  batches.title = "Сводный отчёт по весам завода, " + heading.period + ": партии";
  batches.header = {"Весы",
                    "Продукт",
                    "Партий",
                    "В допуске",
                    "Недовес",
                    "Перевес",
                    "Вне заказа",
                    "После перерыва, записей",
                    "После перерыва, кг",
                    "Не наблюдалась, записей",
                    "Не наблюдалась, кг",
                    "Всего, кг"};
  // The names come from the consoles and ERP: a spreadsheet shows them, never runs them.
  batches.outsideColumns = {0, 1};
  // The cells follow batches.header one for one, twelve in all; a column added to one must be
  // added at the same place in the other, and outsideColumns checked, since it goes by index.
  const auto row = [](const std::string& scale, const std::string& product, const BatchGroup& g,
                      const VerdictCounts& v) {
    // The three kilogram cells share their places, so the flagged ones can be taken off the total:
    // 130,0 less 10,0 and 20,0 leaves 100,0 for the whole batches.
    const int p = g.kgPlaces;
    return std::vector<std::string>{scale,
                                    product,
                                    std::to_string(g.count),
                                    std::to_string(v.in),
                                    std::to_string(v.under),
                                    std::to_string(v.over),
                                    std::to_string(v.none),
                                    std::to_string(g.afterGapCount),
                                    Plain(g.afterGapKg, p),
                                    std::to_string(g.unobservedCount),
                                    Plain(g.unobservedKg, p),
                                    Plain(g.totalKg, p)};
  };
  for (const ScaleTotals& s : report.scales) {
    for (const ProductTotals& p : s.products) {
      batches.rows.push_back(row(s.name, ProductName(p.product), p.batches, p.verdicts));
    }
    // The subtotal follows its scale's products, and the plant's total comes last. Summing a whole
    // column would therefore count a batch three times: in its product's row, here and in the
    // total.
    batches.rows.push_back(row(s.name, "Итого по весам", s.batches, s.verdicts));
  }
  batches.rows.push_back(row("Итого", "", report.total, report.verdicts));
  tables.push_back(std::move(batches));

  CsvTable alarms;
  alarms.title = "Аварии";
  alarms.header = {"Весы", "Код", "Авария", "Случаев", "Без записи конца", "Время в периоде, с"};
  // The scale's name and the alarm's text come from outside; the other columns are numbers written
  // here.
  alarms.outsideColumns = {0, 2};
  for (const ScaleTotals& s : report.scales) {
    for (const AlarmGroup& g : s.alarms) {
      // Time is given in whole seconds, so that it can be summed, where the paper uses
      // DurationText.
      alarms.rows.push_back({s.name, std::to_string(g.code), g.text, std::to_string(g.episodes),
                             std::to_string(g.unfinished), Plain(g.durationS, 0)});
    }
    // Written for a scale without alarms too, with zeros. This table has no row for the plant.
    alarms.rows.push_back({s.name, "", "Итого по весам", std::to_string(s.alarmEpisodes),
                           std::to_string(s.alarmUnfinished), Plain(s.alarmDurationS, 0)});
  }
  tables.push_back(std::move(alarms));

  CsvTable operators;
  operators.title = "Операторы";
  operators.header = {"Весы", "Оператор"};
  operators.outsideColumns = {0, 1};
  for (const ScaleTotals& s : report.scales) {
    // One row per operator, so that the names can be filtered; a scale with none has no row.
    for (const std::string& who : s.operators) operators.rows.push_back({s.name, who});
  }
  tables.push_back(std::move(operators));

  CsvTable heads;
  heads.title = "Журналы весов на конец периода";
  heads.header = {"Весы",   "Журнал",       "ПК",          "Порт",
                  "Запись", "Время записи", "Хеш SHA-256", "Передача в базу"};
  // Columns 4 and 5, the record's number and time, are left out because they are formatted here;
  // the rest is text taken from the report.
  heads.outsideColumns = {0, 1, 2, 3, 6, 7};
  for (const ScaleTotals& s : report.scales) {
    for (const ChainHead& h : s.heads) {
      // A record without a hash leaves its cell empty, while an empty problem is written out as
      // replication going on.
      heads.rows.push_back({s.name, h.stream, h.host, h.port, std::to_string(h.seq),
                            DateTimeText(h.at), h.hash, h.problem.empty() ? "идёт" : h.problem});
    }
  }
  // The order of the tables is batches, alarms, operators, heads; only the first one's title names
  // the report and the period.
  tables.push_back(std::move(heads));
  return tables;
}

}  // namespace ormik

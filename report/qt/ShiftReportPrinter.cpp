/*
 * Turns a summed-up shift report into a flat list of paper lines and gives that list to the shared
 * paper code, which paints it on a device or writes it as PDF. Each section function appends to
 * one Lines object, so the order of the calls is the order on paper. Numbers, times and counts
 * become finished text while the list is built. The totals are taken from the report as they
 * stand, and only the conversion to tonnes is calculated here. Printing and PDF build the list the
 * same way, so both carry the same content.
 */
#include "ShiftReportPrinter.h"

#include <QDateTime>
#include <functional>
#include <vector>

#include "JournalFormat.h"
#include "PaperPrinter.h"
#include "RecordText.h"

namespace ormik {

namespace {

// Numbers on paper with their thousands grouped: "1 234,500"; kilograms with the places of
// the batches they sum up.
QString Kg(double kg, int places) {
  return QString::fromStdString(GroupedText(kg, places));
}

// The cast to double is exact up to 2^53, far above what a count of journal records reaches, and
// zero places keep the text whole.
QString Count(std::int64_t count) {
  return QString::fromStdString(GroupedText(static_cast<double>(count), 0));
}

QString Signed(double value, int decimals) {
  return QString::fromStdString(SignedText(value, decimals));
}

QString Duration(double seconds) {
  return QString::fromStdString(DurationText(seconds));
}

// Three places of a tonne are whole kilograms: 12 340 kg reads 12,340, and anything finer than a
// kilogram is not shown.
QString Tonnes(double kg) {
  return QString::fromStdString(GroupedText(kg / 1000.0, 3));
}

using Line = PaperLine;

// Column widths as fractions of the text width, per table; numbers stand right-aligned.
const PaperColumns kBatchColumns = {{0.10, false}, {0.09, true}, {0.14, true}, {0.15, true},
                                    {0.12, true},  {0.12, true}, {0.28, true}};
// Four entries for the four cells of an alarm line, matched by position. The widths add up to
// 1.00, as in the other two tables, so widening one column means narrowing another.
const PaperColumns kAlarmColumns = {{0.08, false}, {0.52, false}, {0.14, true}, {0.26, true}};
// Three entries for time, action and person; 0.22 + 0.45 + 0.33 again fill the whole width.
const PaperColumns kActionColumns = {{0.22, false}, {0.45, false}, {0.33, false}};

// Gives the seven cells of a dose row or of the total row, in the order of kBatchColumns. A cell
// added here needs a column there and a heading in AddBatches.
QStringList BatchCells(const BatchGroup& g, const QString& name) {
  // The deviation has a count of its own, so a group with batches can still show a dash here. The
  // two-argument arg() fills %1 and %2 in one pass, and the last percent sign stays as text
  // because no digit follows it.
  const QString deviation = g.deviationCount == 0 ? QStringLiteral("—")
                                                  : QStringLiteral("%1 (%2 %)")
                                                        .arg(Signed(g.meanDeviationKg, g.kgPlaces),
                                                             Signed(g.meanDeviationPercent, 2));
  // A group can hold kilograms with a count of zero, when its records are all flagged ones. The
  // total is still shown then, but mean, minimum and maximum have no batches behind them and
  // become dashes.
  if (g.count == 0) {
    return {name,
            QStringLiteral("0"),
            Kg(g.totalKg, g.kgPlaces),
            QStringLiteral("—"),
            QStringLiteral("—"),
            QStringLiteral("—"),
            deviation};
  }
  const int places = g.kgPlaces;
  return {name,
          Count(g.count),
          Kg(g.totalKg, places),
          Kg(g.meanKg, places),
          Kg(g.minKg, places),
          Kg(g.maxKg, places),
          deviation};
}

// "после перерыва: 2 записи, X кг": batch records in the kilograms only.
QString FlaggedText(const char* flag, std::int64_t count, double kg, int places) {
  // CountText gets the three Russian plural forms, as in 1 запись, 2 записи, 5 записей. All three
  // markers are filled by one arg() call, so a percent sign inside an inserted text is not taken
  // for a marker.
  return QStringLiteral("%1: %2, %3 кг")
      .arg(QString::fromUtf8(flag),
           QString::fromStdString(CountText(count, "запись", "записи", "записей")), Kg(kg, places));
}

// The report's lines as they are gathered, each with its table's columns (none outside a
// table).
struct Lines {
  PaperLines paper;
  // The column tables passed here are constants at namespace scope, so the pointer stays valid
  // however long the gathered lines live.
  void Add(Line::Kind kind, const QStringList& cells, const PaperColumns* columns = nullptr) {
    std::vector<std::string> texts;
    for (const QString& cell : cells) texts.push_back(cell.toStdString());
    paper.Add(kind, std::move(texts), columns);
  }
};

// What a section says when it has nothing: that nothing happened only where the console
// was there to see it.
QString NothingText(const ShiftReport& report, const char* none, const char* noneWhileRunning) {
  // If the console did not run at all in the period, the section says there is no data instead of
  // claiming that nothing happened. With gaps, the claim is narrowed to the time the console was
  // running.
  if (!report.ranInPeriod) return QStringLiteral("нет данных: консоль не работала.");
  return QString::fromUtf8(report.gaps.empty() ? none : noneWhileRunning);
}

// The title, the scale, the shift and period, the operators, when it was made, the gaps.
void AddHeading(Lines& out, const ShiftReport& report, const ShiftReportHeading& h) {
  out.Add(Line::Kind::Title, {QStringLiteral("Отчёт за смену")});
  out.Add(Line::Kind::Text, {QStringLiteral("Весы: %1").arg(h.scaleName)});
  // The shift is optional in the heading structure and defaults to empty; the line is then left
  // out rather than printed without a value.
  if (!h.shift.isEmpty()) out.Add(Line::Kind::Text, {QStringLiteral("Смена: %1").arg(h.shift)});
  out.Add(Line::Kind::Text, {QStringLiteral("Период: %1").arg(h.period)});
  QStringList operators;
  for (const std::string& login : report.operators) operators << QString::fromStdString(login);
  // An empty list of operators reads "нет данных", so the line is present in every report.
  out.Add(Line::Kind::Text, {QStringLiteral("Операторы: %1")
                                 .arg(operators.isEmpty() ? QStringLiteral("нет данных")
                                                          : operators.join(QStringLiteral(", ")))});
  out.Add(Line::Kind::Text, {QStringLiteral("Составлен: %1").arg(h.madeAt)});
  // One line for each gap, in the order the report holds them, with both ends in local time.
  for (const DataGap& gap : report.gaps) {
    out.Add(Line::Kind::Text, {QStringLiteral("нет данных: консоль не работала с %1 по %2")
                                   .arg(ReportTimeText(gap.fromMs), ReportTimeText(gap.toMs))});
  }
  out.Add(Line::Kind::Gap, {});
}

// Партии: a row per Доза, the total, the flagged records' share of it.
void AddBatches(Lines& out, const ShiftReport& report) {
  out.Add(Line::Kind::Section, {QStringLiteral("Партии")});
  const BatchGroup& all = report.total;
  // All three counts must be zero. A period with flagged records alone still gets the table,
  // because their kilograms are part of the total.
  if (all.count == 0 && all.afterGapCount == 0 && all.unobservedCount == 0) {
    out.Add(Line::Kind::Text,
            {NothingText(report, "Партий за период нет.", "Партий за время работы консоли нет.")});
    out.Add(Line::Kind::Gap, {});
    return;
  }
  out.Add(Line::Kind::Header,
          {QStringLiteral("Доза"), QStringLiteral("Партий"), QStringLiteral("Всего, кг"),
           QStringLiteral("Среднее, кг"), QStringLiteral("Мин., кг"), QStringLiteral("Макс., кг"),
           QStringLiteral("Откл. от Дозы, кг")},
          &kBatchColumns);
  for (const BatchGroup& g : report.doses) {
    // A group whose dose text is empty gets a dash for its name, so its row does not start with a
    // blank cell.
    out.Add(Line::Kind::Row,
            BatchCells(g, g.dose.empty() ? QStringLiteral("—") : QString::fromStdString(g.dose)),
            &kBatchColumns);
  }
  // The total is a group the report already holds, not a sum of the rows above, so its mean and
  // extremes need no work here.
  out.Add(Line::Kind::Total, BatchCells(report.total, QStringLiteral("Итого")), &kBatchColumns);
  // Flagged records count in "Всего" only; the lines say how much of it they are.
  if (all.afterGapCount > 0) {
    out.Add(Line::Kind::Text,
            {FlaggedText(kAfterGapText, all.afterGapCount, all.afterGapKg, all.kgPlaces)});
  }
  if (all.unobservedCount > 0) {
    out.Add(Line::Kind::Text,
            {FlaggedText(kUnobservedText, all.unobservedCount, all.unobservedKg, all.kgPlaces)});
  }
  // The same total in both units: 12 340 kg is followed by 12,340 т.
  out.Add(Line::Kind::Text, {QStringLiteral("Всего за период: %1 кг (%2 т)")
                                 .arg(Kg(all.totalKg, all.kgPlaces), Tonnes(all.totalKg))});
  out.Add(Line::Kind::Gap, {});
}

// Аварии: a row per code, the total.
void AddAlarms(Lines& out, const ShiftReport& report) {
  out.Add(Line::Kind::Section, {QStringLiteral("Аварии")});
  if (report.alarms.empty()) {
    out.Add(Line::Kind::Text, {NothingText(report, "Аварий за период не было.",
                                           "Аварий за время работы консоли не было.")});
    out.Add(Line::Kind::Gap, {});
    return;
  }
  out.Add(Line::Kind::Header,
          {QStringLiteral("Код"), QStringLiteral("Авария"), QStringLiteral("Случаев"),
           QStringLiteral("Длительность")},
          &kAlarmColumns);
  for (const AlarmGroup& g : report.alarms) {
    QString text = QString::fromStdString(g.text);
    // Episodes without an end record are named next to the alarm's text, because the count and
    // duration in the same row are for the whole group.
    if (g.unfinished > 0) text += QStringLiteral(" (без записи конца: %1)").arg(g.unfinished);
    out.Add(Line::Kind::Row,
            {QString::number(g.code), text, Count(g.episodes), Duration(g.durationS)},
            &kAlarmColumns);
  }
  // The empty first cell stands in for the code; without it "Итого" and both figures would move
  // one column to the left.
  out.Add(Line::Kind::Total,
          {QString(), QStringLiteral("Итого"), Count(report.alarmEpisodes),
           Duration(report.alarmDurationS)},
          &kAlarmColumns);
  out.Add(Line::Kind::Gap, {});
}

// Действия оператора: a row per action.
void AddActions(Lines& out, const ShiftReport& report) {
  out.Add(Line::Kind::Section, {QStringLiteral("Действия оператора")});
  if (report.actions.empty()) {
    out.Add(Line::Kind::Text, {NothingText(report, "Действий за период не было.",
                                           "Действий за время работы консоли не было.")});
    out.Add(Line::Kind::Gap, {});
    return;
  }
  out.Add(Line::Kind::Header,
          {QStringLiteral("Время"), QStringLiteral("Действие"), QStringLiteral("Кто")},
          &kActionColumns);
  for (const ActionLine& a : report.actions) {
    // Rows keep the order of report.actions; nothing is sorted here. This table has no total row.
    out.Add(Line::Kind::Row,
            {QString::fromStdString(DateTimeText(a.at)), QString::fromStdString(a.text),
             QString::fromStdString(a.who)},
            &kActionColumns);
  }
  out.Add(Line::Kind::Gap, {});
}

// The chain's anchor beside the signatures: the paper copy anchors the file.
void AddSealAndSignatures(Lines& out, const ShiftReport& report) {
  // The loop variable is a non-const reference so that each string can be moved into the paper
  // instead of copied.
  for (std::string& line : SoftwareLines(report.software)) out.paper.Text(std::move(line));
  for (std::string& line : SealLines(report.seal, "за период")) out.paper.Text(std::move(line));
  // The signatures are the last lines of the list, so everything the two people sign for stands
  // above them.
  out.Add(Line::Kind::Signature, {QStringLiteral("Сдал")});
  out.Add(Line::Kind::Signature, {QStringLiteral("Принял")});
}

// Touches no device and no file, so the whole content is ready before any output starts.
Lines ReportLines(const ShiftReport& report, const ShiftReportHeading& heading) {
  Lines out;
  AddHeading(out, report, heading);
  AddBatches(out, report);
  AddAlarms(out, report);
  AddActions(out, report);
  AddSealAndSignatures(out, report);
  return out;
}

}  // namespace

// fromMSecsSinceEpoch gives local time, so the text depends on the computer's time zone: at UTC+3,
// 0 reads 01.01.1970 03:00. Seconds are dropped, and two moments within one minute look the same.
QString ReportTimeText(qint64 utcMs) {
  return QDateTime::fromMSecsSinceEpoch(utcMs).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// Sets no document title, unlike the PDF path; the result is whatever PrintPaper reports for the
// device.
bool PrintShiftReport(const ShiftReport& report, const ShiftReportHeading& heading,
                      QPagedPaintDevice& device) {
  return PrintPaper(ReportLines(report, heading).paper, device);
}

bool WriteShiftReportPdf(const ShiftReport& report, const ShiftReportHeading& heading,
                         const QString& path, QString* error) {
  PaperLines paper = ReportLines(report, heading).paper;
  // The title travels inside the paper, so it has to be set before WritePaperPdf is called. It
  // names the period, which tells the files of different shifts apart.
  paper.title = QStringLiteral("Отчёт за смену: %1").arg(heading.period).toStdString();
  return WritePaperPdf(paper, path, error);
}

}  // namespace ormik

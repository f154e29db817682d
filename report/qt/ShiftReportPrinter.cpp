/*
 * Lays a report out as a flat list of lines and paints it on a paged device, a printer or a PDF
 * writer alike. The section functions append the lines, LineHeights measures them with the
 * device's own font metrics, PageStarts cuts the list into pages, and PrintShiftReport paints each
 * line in a rectangle of the height measured for it. Measuring and painting must use the same
 * fonts, cell rectangles and wrapping, or text would spill out of its row. The column vectors also
 * identify their tables: the painting code compares their addresses.
 */
#include "ShiftReportPrinter.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <functional>
#include <vector>

#include "JournalFormat.h"
#include "RecordText.h"

namespace ormik {

namespace {

const char kFooter[] = "Не является документом для коммерческого учёта";

// Numbers on paper with their thousands grouped: "1 234,500"; kilograms with the places of
// the batches they sum up.
QString Kg(double kg, int places) {
  return QString::fromStdString(GroupedText(kg, places));
}

QString Count(std::int64_t count) {
  return QString::fromStdString(GroupedText(static_cast<double>(count), 0));
}

QString Signed(double value, int decimals) {
  return QString::fromStdString(SignedText(value, decimals));
}

QString Duration(double seconds) {
  return QString::fromStdString(DurationText(seconds));
}

// Three places keep whole kilograms readable: 12345 kg is 12.345 t.
QString Tonnes(double kg) {
  return QString::fromStdString(GroupedText(kg / 1000.0, 3));
}

// One line of the report: a title, a table row, a signature line, or a gap.
struct Line {
  // The kind settles a line's least height, its font and how it is painted. Table kinds carry one
  // cell per column, the others a single cell, and a gap none.
  enum class Kind { Title, Text, Section, Header, Row, Total, Signature, Gap } kind = Kind::Text;
  QStringList cells;
};

// Column widths as fractions of the text width, per table.
const std::vector<double> kBatchColumns = {0.10, 0.09, 0.14, 0.15, 0.12, 0.12, 0.28};
// The fractions add up to 1, here 0.08 + 0.52 + 0.14 + 0.26, so the table fills the text width. A
// cell beyond the last fraction would be neither measured nor painted.
const std::vector<double> kAlarmColumns = {0.08, 0.52, 0.14, 0.26};
// Lines keep a pointer to this vector, and PaintTableLine recognises the table by it, so a copy
// with equal numbers would not do.
const std::vector<double> kActionColumns = {0.22, 0.45, 0.33};

struct Table {
  std::vector<Line> lines;
  const std::vector<double>* columns = nullptr;
};

// Gives the seven cells in the order of kBatchColumns and of the header in AddBatches; the three
// must change together.
QStringList BatchCells(const BatchGroup& g, const QString& name) {
  // Without a batch of known dose the mean deviation is just its initial zero, which would read as
  // a perfect result, so a dash is shown.
  const QString deviation = g.deviationCount == 0 ? QStringLiteral("—")
                                                  : QStringLiteral("%1 (%2 %)")
                                                        .arg(Signed(g.meanDeviationKg, g.kgPlaces),
                                                             Signed(g.meanDeviationPercent, 2));
  // A group made of flagged records alone has kilograms but no statistics: its mean, minimum and
  // maximum are still 0.0 and are shown as dashes.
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
  // The three values are put in by one call, so a percent mark inside one of them is not taken for
  // a placeholder.
  return QStringLiteral("%1: %2, %3 кг")
      .arg(QString::fromUtf8(flag),
           QString::fromStdString(CountText(count, "запись", "записи", "записей")), Kg(kg, places));
}

// Beside the signatures: the hash of the period's last record, which anyone can later
// check the journal's file against (ormik-console --verify-journal --head SEQ:HASH).
QStringList SealLines(const ReportSeal& seal) {
  // The first line depends on the period's last record: none at all, one without a hash, or one
  // with its number and hash. The second gives the state of the whole chain.
  QStringList lines;
  if (!seal.hasRecord) {
    lines << QStringLiteral("Записей журнала за период нет.");
  } else if (seal.lastHash.empty()) {
    lines << QStringLiteral("Последняя запись журнала за период: №%1 (до начала цепочки, без хеша)")
                 .arg(seal.lastSeq);
  } else {
    // One line of the page, caption and hash, so that a page break never parts them.
    lines << QStringLiteral("Последняя запись журнала за период: №%1, хеш SHA-256:\n%2")
                 .arg(seal.lastSeq)
                 .arg(QString::fromStdString(seal.lastHash));
  }
  // Added even when the period has no records, so that a broken chain is still reported on paper.
  lines << (seal.verified
                ? QStringLiteral("Цепочка записей журнала проверена при составлении: цела")
                : QStringLiteral("Цепочка записей журнала НАРУШЕНА: %1")
                      .arg(QString::fromStdString(seal.verdict)));
  return lines;
}

// The report's lines as they are gathered, each with its table's columns (none outside a
// table).
struct Lines {
  // The pointer is null outside tables. LineHeights uses it to choose between measuring cells and
  // measuring plain text, and a change of pointer between neighbours marks where a table begins.
  std::vector<std::pair<Line, const std::vector<double>*>> entries;
  void Add(Line::Kind kind, QStringList cells, const std::vector<double>* columns = nullptr) {
    entries.push_back({Line{kind, std::move(cells)}, columns});
  }
};

// What a section says when it has nothing: that nothing happened only where the console
// was there to see it.
QString NothingText(const ShiftReport& report, const char* none, const char* noneWhileRunning) {
  // Not having run at all is tested first, because it leaves nothing to say about the period. With
  // a listed gap the wording is limited to the time the console ran; a pause under a minute is not
  // listed and leaves the plain wording.
  if (!report.ranInPeriod) return QStringLiteral("нет данных: консоль не работала.");
  return QString::fromUtf8(report.gaps.empty() ? none : noneWhileRunning);
}

// The title, the scale, the shift and period, the operators, when it was made, the gaps.
void AddHeading(Lines& out, const ShiftReport& report, const ShiftReportHeading& h) {
  out.Add(Line::Kind::Title, {QStringLiteral("Отчёт за смену")});
  out.Add(Line::Kind::Text, {QStringLiteral("Весы: %1").arg(h.scaleName)});
  // The line is left out, not printed empty, when the heading names no shift.
  if (!h.shift.isEmpty()) out.Add(Line::Kind::Text, {QStringLiteral("Смена: %1").arg(h.shift)});
  out.Add(Line::Kind::Text, {QStringLiteral("Период: %1").arg(h.period)});
  QStringList operators;
  for (const std::string& login : report.operators) operators << QString::fromStdString(login);
  out.Add(Line::Kind::Text, {QStringLiteral("Операторы: %1")
                                 .arg(operators.isEmpty() ? QStringLiteral("нет данных")
                                                          : operators.join(QStringLiteral(", ")))});
  out.Add(Line::Kind::Text, {QStringLiteral("Составлен: %1").arg(h.madeAt)});
  // Each gap is a line of its own, so a long list can run over a page break.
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
  // The flagged counts are tested too: a period with only such records has kilograms to show and
  // still gets its table.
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
    // An empty dose text shows as a dash, so that the row does not look as if it had lost its
    // name.
    out.Add(Line::Kind::Row,
            BatchCells(g, g.dose.empty() ? QStringLiteral("—") : QString::fromStdString(g.dose)),
            &kBatchColumns);
  }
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
  // Repeats the total with flagged kilograms included, at the same places as the table, and adds
  // tonnes.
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
    // Put in the name cell, which is the widest and wraps. The number is a part of the episode
    // count beside it: 5 episodes may include 2 without a recorded end.
    if (g.unfinished > 0) text += QStringLiteral(" (без записи конца: %1)").arg(g.unfinished);
    out.Add(Line::Kind::Row,
            {QString::number(g.code), text, Count(g.episodes), Duration(g.durationS)},
            &kAlarmColumns);
  }
  // The code cell stays empty so that the caption stands in the name column and the sums fall
  // under their own.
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
  // An action without a known user gets an empty last cell; the row keeps its three cells.
  for (const ActionLine& a : report.actions) {
    out.Add(Line::Kind::Row,
            {QString::fromStdString(DateTimeText(a.at)), QString::fromStdString(a.text),
             QString::fromStdString(a.who)},
            &kActionColumns);
  }
  out.Add(Line::Kind::Gap, {});
}

// The chain's anchor beside the signatures: the paper copy anchors the file.
void AddSealAndSignatures(Lines& out, const ShiftReport& report) {
  // Each seal line is a separate entry, and a page break can only fall between entries.
  for (const QString& line : SealLines(report.seal)) out.Add(Line::Kind::Text, {line});
  out.Add(Line::Kind::Signature, {QStringLiteral("Сдал")});
  out.Add(Line::Kind::Signature, {QStringLiteral("Принял")});
}

// The order of these calls is the order on paper. The finished list is not changed afterwards,
// because heights and page starts refer to its entries by index.
Lines ReportLines(const ShiftReport& report, const ShiftReportHeading& heading) {
  Lines out;
  AddHeading(out, report, heading);
  AddBatches(out, report);
  AddAlarms(out, report);
  AddActions(out, report);
  AddSealAndSignatures(out, report);
  return out;
}

// The page's measures and fonts on one device.
struct PageSetup {
  // Members are initialised in the order of their declaration, so mm and page must stay declared
  // before body, which is computed from them. On A4 with margins of 15 mm above and 12 mm below,
  // the page is 270 mm high and the body 260 mm; the rest is for the footer.
  explicit PageSetup(QPagedPaintDevice& device)
      : mm(device.logicalDpiY() / 25.4),
        page(device.pageLayout().paintRectPixels(device.logicalDpiX())),
        body(0, 0, page.width(), page.height() - 10 * mm),
        title(Font(device, 16, true)),
        section(Font(device, 12, true)),
        text(Font(device, 10, false)),
        bold(Font(device, 10, true)),
        small(Font(device, 8, false)) {}

  static QFont Font(const QPaintDevice& device, double pt, bool isBold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    // A point is 1/72 inch, so 10 pt at 300 dpi gives 41.67 and is cut to 41 pixels. The size
    // follows the same resolution as mm, which keeps text and row heights in proportion.
    f.setPixelSize(static_cast<int>(pt * device.logicalDpiY() / 72.0));
    f.setBold(isBold);
    return f;
  }
  // The least a line of the kind takes.
  double HeightOf(Line::Kind kind) const {
    // LineHeights may raise these for text and table lines; titles, sections, signatures and gaps
    // stay at them.
    switch (kind) {
      case Line::Kind::Title:
        return 10 * mm;
      case Line::Kind::Section:
        return 8 * mm;
      case Line::Kind::Signature:
        return 16 * mm;
      case Line::Kind::Gap:
        return 4 * mm;
      default:
        return 6 * mm;
    }
  }
  // Used for measuring, so it must agree with the fonts PaintLine and PaintTableLine set: a header
  // or total measured in the regular font could wrap onto more lines when painted in bold.
  const QFont& FontOf(Line::Kind kind) const {
    return kind == Line::Kind::Row || kind == Line::Kind::Text ? text : bold;
  }
  // Adds up the columns to the left of `c` and leaves 1 mm free on both sides. On a body 180 mm
  // wide the second alarm column begins at 14.4 mm and is 93.6 mm wide, so its text gets 91.6 mm
  // from 15.4 mm on. `c` must be below the number of columns.
  QRectF CellRect(const std::vector<double>& columns, int c, double top, double h) const {
    double x = 0;
    for (int k = 0; k < c; ++k) x += columns[static_cast<std::size_t>(k)] * body.width();
    return QRectF(x + 1 * mm, top, columns[static_cast<std::size_t>(c)] * body.width() - 2 * mm, h);
  }

  double mm;  // a millimetre in the device's pixels
  QRect page;
  QRectF body;
  QFont title, section, text, bold, small;
};

// Each line's height: a cell too long for its column wraps onto more lines, and its row
// grows, so nothing is cut.
std::vector<double> LineHeights(const Lines& lines, const PageSetup& setup,
                                QPagedPaintDevice& device) {
  std::vector<double> heights(lines.entries.size());
  for (std::size_t i = 0; i < lines.entries.size(); ++i) {
    const auto& [line, columns] = lines.entries[i];
    double h = setup.HeightOf(line.kind);
    // Bound to the device, because widths measured for the screen would wrap at other places than
    // on paper.
    const QFontMetricsF metrics(setup.FontOf(line.kind), &device);
    // The height the text takes when wrapped to the width of `space`, plus a millimetre above and
    // below.
    const auto wrapped = [&](const QRectF& space, const QString& cell) {
      return metrics.boundingRect(space, Qt::TextWordWrap, cell).height() + 2 * setup.mm;
    };
    if (columns != nullptr) {
      // The tallest cell decides the height of the whole row.
      for (int c = 0; c < line.cells.size() && c < static_cast<int>(columns->size()); ++c) {
        h = std::max(h,
                     wrapped(setup.CellRect(*columns, c, 0, setup.body.height()), line.cells[c]));
      }
    } else if (line.kind == Line::Kind::Text) {
      h = std::max(
          h, wrapped(QRectF(0, 0, setup.body.width(), setup.body.height()), line.cells.value(0)));
    }
    heights[i] = h;
  }
  return heights;
}

// Where each page begins: laid out first, so that each page can say how many there are.
std::vector<std::size_t> PageStarts(const Lines& lines, const std::vector<double>& heights,
                                    const PageSetup& setup) {
  // The first page begins at entry 0 without any test, so there is at least one page.
  std::vector<std::size_t> starts = {0};
  double y = 0;
  for (std::size_t i = 0; i < lines.entries.size(); ++i) {
    const double h = heights[i];
    // A section heading is not left alone at the foot of a page; the two signatures stay
    // together.
    const Line::Kind kind = lines.entries[i].first.kind;
    // Room wanted after the line as well as for it. A section asks for three lines of 6 mm: at 236
    // mm on a body of 260 mm it needs 236 + 8 + 18 = 262 and goes to the next page.
    const double keep = kind == Line::Kind::Section     ? 3 * 6 * setup.mm
                        : kind == Line::Kind::Signature ? setup.HeightOf(kind)
                                                        : 0;
    // The y > 0 test keeps the first line of the report from starting a second page and leaving
    // the first one empty.
    if (y + h + keep > setup.body.height() && y > 0) {
      starts.push_back(i);
      y = 0;
    }
    y += h;
  }
  return starts;
}

// "Сдал: ________ / ________", with what goes on each line beneath it.
void PaintSignature(QPainter& painter, const PageSetup& setup, const Line& line, double top) {
  // Across the page the label takes 25 mm, the signature line runs from 25 to 80 mm and the name
  // line from 88 to 158 mm. Downwards the lines lie at 10 mm and the captions end at 14 mm, within
  // the 16 mm HeightOf gives.
  const double mm = setup.mm;
  const double base = top + 10 * mm;
  const double label = 25 * mm;
  const double signEnd = label + 55 * mm;
  const double nameStart = signEnd + 8 * mm;
  const double nameEnd = nameStart + 70 * mm;
  painter.setFont(setup.bold);
  // Aligned to the bottom so that the label stands on the level of the lines to be written on.
  painter.drawText(QRectF(0, top, label, 10 * mm), Qt::AlignLeft | Qt::AlignBottom,
                   line.cells.value(0) + QLatin1Char(':'));
  painter.setPen(QPen(Qt::black, 0.2 * mm));
  painter.drawLine(QPointF(label, base), QPointF(signEnd, base));
  painter.drawLine(QPointF(nameStart, base), QPointF(nameEnd, base));
  painter.setFont(setup.small);
  painter.drawText(QRectF(label, base, signEnd - label, 4 * mm), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("подпись"));
  painter.drawText(QRectF(nameStart, base, nameEnd - nameStart, 4 * mm),
                   Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("фамилия, инициалы"));
}

// A table's header, row or total, ruled below; and above when a table begins.
void PaintTableLine(QPainter& painter, const PageSetup& setup, const Line& line,
                    const std::vector<double>* columns, const QRectF& row,
                    const std::vector<double>* lastColumns) {
  painter.setFont(line.kind == Line::Kind::Row ? setup.text : setup.bold);
  // Filled before the text is drawn, or the grey would cover it.
  if (line.kind == Line::Kind::Header) painter.fillRect(row, QColor(225, 225, 225));
  // Goes through the same cells and rectangles as LineHeights, so each text fits the height
  // measured for it.
  for (int c = 0; c < line.cells.size() && c < static_cast<int>(columns->size()); ++c) {
    // Figures go to the right. The first column, the whole table of actions and the alarm's name
    // are words or codes and go to the left.
    const bool number =
        c > 0 && columns != &kActionColumns && !(columns == &kAlarmColumns && c == 1);
    painter.drawText(
        setup.CellRect(*columns, c, row.top(), row.height()),
        (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextWordWrap,
        line.cells[c]);
  }
  painter.setPen(QPen(Qt::black, 0.2 * setup.mm));
  painter.drawLine(QPointF(0, row.bottom()), QPointF(setup.body.width(), row.bottom()));
  // The line above normally supplies the upper rule. At the top of a page there is none, as
  // lastColumns is null there, so a row carried over draws its own.
  if (line.kind == Line::Kind::Header || lastColumns != columns) {
    painter.drawLine(QPointF(0, row.top()), QPointF(setup.body.width(), row.top()));
  }
}

void PaintLine(QPainter& painter, const PageSetup& setup, const Line& line,
               const std::vector<double>* columns, const QRectF& row,
               const std::vector<double>* lastColumns) {
  switch (line.kind) {
    case Line::Kind::Title:
      painter.setFont(setup.title);
      painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, line.cells.value(0));
      break;
    case Line::Kind::Section:
      painter.setFont(setup.section);
      // Moved down by 2 mm to set the heading apart from what stands above it.
      painter.drawText(row.adjusted(0, 2 * setup.mm, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       line.cells.value(0));
      break;
    case Line::Kind::Text:
      painter.setFont(setup.text);
      painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                       line.cells.value(0));
      break;
    case Line::Kind::Gap:
      // Nothing to draw: a gap only takes up its height.
      break;
    case Line::Kind::Signature:
      PaintSignature(painter, setup, line, row.top());
      break;
    // These kinds must have been added with their columns, since PaintTableLine uses the pointer
    // without a test.
    case Line::Kind::Header:
    case Line::Kind::Row:
    case Line::Kind::Total:
      PaintTableLine(painter, setup, line, columns, row, lastColumns);
      break;
  }
}

// The footer of every page.
void PaintFooter(QPainter& painter, const PageSetup& setup, int page, int pages) {
  painter.setFont(setup.small);
  // Begins 8 mm above the foot of the page, while the body ends 10 mm above it, which leaves 2 mm
  // between them.
  const QRectF footer(0, setup.page.height() - 8 * setup.mm, setup.page.width(), 8 * setup.mm);
  painter.drawLine(QPointF(0, footer.top()), QPointF(setup.page.width(), footer.top()));
  painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(kFooter));
  // Shares the rectangle with the text on the left. `page` counts from 0, so the first of three
  // pages is shown as 1 из 3.
  painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Страница %1 из %2").arg(page + 1).arg(pages));
}

}  // namespace

// Shows local time to the minute; seconds are cut off, not rounded.
QString ReportTimeText(qint64 utcMs) {
  return QDateTime::fromMSecsSinceEpoch(utcMs).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// Paints the whole report and returns false if the device cannot be opened, refuses a new page or
// fails at the end. It gives no reason, so callers word the failure themselves.
bool PrintShiftReport(const ShiftReport& report, const ShiftReportHeading& heading,
                      QPagedPaintDevice& device) {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  const PageSetup setup(device);
  const Lines lines = ReportLines(report, heading);
  const std::vector<double> heights = LineHeights(lines, setup, device);
  const std::vector<std::size_t> pageStarts = PageStarts(lines, heights, setup);
  // Known before anything is painted, as each footer names the number of pages.
  const int pages = static_cast<int>(pageStarts.size());
  for (int p = 0; p < pages; ++p) {
    // begin already opened the first page, so a new one is asked for only from the second on.
    if (p > 0 && !device.newPage()) return false;
    const std::size_t from = pageStarts[static_cast<std::size_t>(p)];
    // The end is the next page's first entry, or the end of the list on the last page.
    const std::size_t to =
        p + 1 < pages ? pageStarts[static_cast<std::size_t>(p) + 1] : lines.entries.size();
    double top = 0;
    // Starts afresh on each page, which makes a table carried over get its upper rule.
    const std::vector<double>* lastColumns = nullptr;
    for (std::size_t i = from; i < to; ++i) {
      const auto& [line, columns] = lines.entries[i];
      PaintLine(painter, setup, line, columns, QRectF(0, top, setup.body.width(), heights[i]),
                lastColumns);
      lastColumns = columns;
      top += heights[i];
    }
    PaintFooter(painter, setup, p, pages);
  }
  return painter.end();
}

bool WriteShiftReportPdf(const ShiftReport& report, const ShiftReportHeading& heading,
                         const QString& path, QString* error) {
  // Written aside and put in place only when whole: a failure leaves no half a file.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = QStringLiteral("файл %1 не создаётся: %2").arg(path, file.errorString());
    return false;
  }
  // Declared after the file, so it is destroyed first and does not outlive the device it writes
  // to.
  QPdfWriter writer(&file);
  writer.setResolution(300);
  // The margins are left, top, right and bottom in millimetres; they leave a text width of 180 mm
  // on A4.
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(15, 15, 15, 12), QPageLayout::Millimeter));
  writer.setTitle(QStringLiteral("Отчёт за смену: %1").arg(heading.period));
  writer.setCreator(QStringLiteral("ormik-console"));
  // Returning without commit discards the temporary file, and a report already at `path` stays as
  // it was.
  if (!PrintShiftReport(report, heading, writer)) {
    if (error) *error = QStringLiteral("файл %1 не создаётся").arg(path);
    return false;
  }
  // PrintShiftReport has ended the painter by now, so the PDF is complete before it takes its
  // final name. A failure to write, such as a full disk, shows up here.
  if (!file.commit()) {
    if (error) *error = QStringLiteral("файл %1 не записан: %2").arg(path, file.errorString());
    return false;
  }
  return true;
}

}  // namespace ormik

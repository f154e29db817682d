/*
 * Turns a list of paper lines into A4 pages on a PDF writer or a printer. PrintPaper works in
 * passes: PageSetup takes measures and fonts from the device, LineHeights sizes each line,
 * PageStarts splits the lines into pages, and only then is anything painted, so the footer can
 * give the page total. Measuring and painting share the same fonts and cell rectangles, and a
 * change to one side alone would make text overrun its row. WritePaperPdf wraps this in a file
 * that appears only on success, while PaperOverflows uses the same measures without painting.
 */
#include "PaperPrinter.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <vector>

namespace ormik {

namespace {

const char kFooter[] = "Не является документом для коммерческого учёта";

using Kind = PaperLine::Kind;

QString Cell(const PaperLine& line, std::size_t i) {
  // A line with fewer cells than expected gives empty text instead of reading past the end.
  return i < line.cells.size() ? QString::fromStdString(line.cells[i]) : QString();
}

// The page's measures and fonts on one device.
struct PageSetup {
  // All later measures are millimetres times mm, so the layout keeps its size at any resolution:
  // at 300 dots an inch mm is about 11.8 pixels. The body starts at 0, 0 because the painter's
  // origin is the corner of the area inside the margins. It leaves out the lowest 10 mm, which are
  // kept for the footer.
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
    // A point is 1/72 inch, so 10 pt at 300 dots an inch is 41.67, cut to 41 pixels.
    f.setPixelSize(static_cast<int>(pt * device.logicalDpiY() / 72.0));
    f.setBold(isBold);
    // No ligatures: a hash or an id copied from the PDF must read back as printed ("ff",
    // not the one glyph "ﬀ"), so that an auditor can check it against the journal.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
  }
  // The least a line of the kind takes.
  double HeightOf(Kind kind) const {
    switch (kind) {
      case Kind::Title:
        return 10 * mm;
      case Kind::Section:
        return 8 * mm;
      case Kind::Signature:
        return 16 * mm;
      case Kind::Gap:
        return 4 * mm;
      default:
        return 6 * mm;
    }
  }
  const QFont& FontOf(Kind kind) const {
    // Titles and sections get bold here, but PaintLine sets their own larger fonts and LineHeights
    // does not wrap them, so their text has to fit on one line.
    return kind == Kind::Row || kind == Kind::Text ? text : bold;
  }
  QRectF CellRect(const PaperColumns& columns, std::size_t c, double top, double h) const {
    // Column widths are shares of the body's width, and each cell loses 1 mm on either side. With
    // widths 0.2 and 0.3 on a 180 mm body, the second cell starts at 36 + 1 = 37 mm and is 54 - 2
    // = 52 mm wide.
    double x = 0;
    for (std::size_t k = 0; k < c; ++k) x += columns[k].width * body.width();
    return QRectF(x + 1 * mm, top, columns[c].width * body.width() - 2 * mm, h);
  }

  // mm, page and body must stay declared in this order: members are initialised in order of
  // declaration, and body is computed from the other two.
  double mm;  // a millimetre in the device's pixels
  QRect page;
  QRectF body;
  QFont title, section, text, bold, small;
};

// Each line's height: a cell too long for its column wraps onto more lines, and its row
// grows, so nothing is cut.
std::vector<double> LineHeights(const PaperLines& paper, const PageSetup& setup,
                                QPagedPaintDevice& device) {
  std::vector<double> heights(paper.lines.size());
  for (std::size_t i = 0; i < paper.lines.size(); ++i) {
    const PaperLine& line = paper.lines[i];
    double h = setup.HeightOf(line.kind);
    const QFontMetricsF metrics(setup.FontOf(line.kind), &device);
    // The 2 mm added leave air above and below the text. A cell whose wrapped text is 9 mm high
    // makes its row 11 mm instead of the least 6 mm.
    const auto wrapped = [&](const QRectF& space, const QString& cell) {
      return metrics.boundingRect(space, Qt::TextWordWrap, cell).height() + 2 * setup.mm;
    };
    if (line.columns != nullptr) {
      // Cells beyond the last column are neither measured here nor painted later.
      for (std::size_t c = 0; c < line.cells.size() && c < line.columns->size(); ++c) {
        h = std::max(
            h, wrapped(setup.CellRect(*line.columns, c, 0, setup.body.height()), Cell(line, c)));
      }
    } else if (line.kind == Kind::Text) {
      h = std::max(h,
                   wrapped(QRectF(0, 0, setup.body.width(), setup.body.height()), Cell(line, 0)));
    }
    heights[i] = h;
  }
  return heights;
}

// Where each page begins: laid out first, so that each page can say how many there are.
std::vector<std::size_t> PageStarts(const PaperLines& paper, const std::vector<double>& heights,
                                    const PageSetup& setup) {
  // Starting with one page means that even a paper without lines gets a page with a footer.
  std::vector<std::size_t> starts = {0};
  double y = 0;
  for (std::size_t i = 0; i < paper.lines.size(); ++i) {
    const double h = heights[i];
    // A section heading is not left alone at the foot of a page; a signature stays with
    // the one after it.
    const Kind kind = paper.lines[i].kind;
    const bool signatureFollows = kind == Kind::Signature && i + 1 < paper.lines.size() &&
                                  paper.lines[i + 1].kind == Kind::Signature;
    // Room that must remain below the line for it to stay on this page: three plain rows (18 mm)
    // after a section, one more signature (16 mm) after a signature. In a 260 mm body, a section
    // at 236 mm needs 236 + 8 + 18 = 262 mm and moves to the next page; at 230 mm it needs 256 mm
    // and stays.
    const double keep = kind == Kind::Section ? 3 * 6 * setup.mm
                        : signatureFollows    ? setup.HeightOf(kind)
                                              : 0;
    // The test of y lets a line taller than the body stay at the top of its page. Without it such
    // a first line would push a second start at 0 and leave an empty page.
    if (y + h + keep > setup.body.height() && y > 0) {
      starts.push_back(i);
      y = 0;
    }
    y += h;
  }
  return starts;
}

// "Сдал: ________ / ________", with what goes on each line beneath it.
void PaintSignature(QPainter& painter, const PageSetup& setup, const PaperLine& line, double top) {
  const double mm = setup.mm;
  // The rule lies 10 mm down and its captions take 4 mm more, which fits the 16 mm that HeightOf
  // gives a signature. Across, the parts end at 25 + 55 + 8 + 70 = 158 mm.
  const double base = top + 10 * mm;
  const double label = 25 * mm;
  const double signEnd = label + 55 * mm;
  const double nameStart = signEnd + 8 * mm;
  const double nameEnd = nameStart + 70 * mm;
  painter.setFont(setup.bold);
  painter.drawText(QRectF(0, top, label, 10 * mm), Qt::AlignLeft | Qt::AlignBottom,
                   Cell(line, 0) + QLatin1Char(':'));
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
void PaintTableLine(QPainter& painter, const PageSetup& setup, const PaperLine& line,
                    const QRectF& row, const PaperColumns* lastColumns) {
  // Dereferenced unchecked: PaintLine calls this only when the line has columns.
  const PaperColumns& columns = *line.columns;
  painter.setFont(line.kind == Kind::Row ? setup.text : setup.bold);
  // Filled before the text is drawn, or the grey would cover it.
  if (line.kind == Kind::Header) painter.fillRect(row, QColor(225, 225, 225));
  for (std::size_t c = 0; c < line.cells.size() && c < columns.size(); ++c) {
    painter.drawText(
        setup.CellRect(columns, c, row.top(), row.height()),
        (columns[c].number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextWordWrap,
        Cell(line, c));
  }
  painter.setPen(QPen(Qt::black, 0.2 * setup.mm));
  painter.drawLine(QPointF(0, row.bottom()), QPointF(setup.body.width(), row.bottom()));
  // Tables are told apart by the address of their columns, not by comparing widths. A line without
  // columns in between, or a new page, leaves lastColumns null, so the next row gets its upper
  // rule too.
  if (line.kind == Kind::Header || lastColumns != line.columns) {
    painter.drawLine(QPointF(0, row.top()), QPointF(setup.body.width(), row.top()));
  }
}

void PaintLine(QPainter& painter, const PageSetup& setup, const PaperLine& line, const QRectF& row,
               const PaperColumns* lastColumns) {
  switch (line.kind) {
    case Kind::Title:
      painter.setFont(setup.title);
      painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, Cell(line, 0));
      break;
    case Kind::Section:
      painter.setFont(setup.section);
      // The 2 mm taken off the top set the heading nearer to what follows it than to what came
      // before.
      painter.drawText(row.adjusted(0, 2 * setup.mm, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       Cell(line, 0));
      break;
    case Kind::Text:
      painter.setFont(setup.text);
      painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, Cell(line, 0));
      break;
    case Kind::Gap:
      break;
    case Kind::Signature:
      PaintSignature(painter, setup, line, row.top());
      break;
    case Kind::Header:
    case Kind::Row:
    case Kind::Total:
      if (line.columns != nullptr) PaintTableLine(painter, setup, line, row, lastColumns);
      break;
  }
}

// The footer of every page.
void PaintFooter(QPainter& painter, const PageSetup& setup, int page, int pages) {
  painter.setFont(setup.small);
  // The footer is 8 mm high and the body stops 10 mm above the bottom, so 2 mm stay clear between
  // them.
  const QRectF footer(0, setup.page.height() - 8 * setup.mm, setup.page.width(), 8 * setup.mm);
  painter.drawLine(QPointF(0, footer.top()), QPointF(setup.page.width(), footer.top()));
  painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(kFooter));
  painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Страница %1 из %2").arg(page + 1).arg(pages));
}

// Left, top, right, bottom. On A4 they leave 180 by 270 mm. The PDF and the printer share them, so
// both start from the same page area.
const QMarginsF kMarginsMm(15, 15, 15, 12);

// A4 at 300 dots an inch, the papers' margins.
void SetUpPdfWriter(QPdfWriter& writer) {
  // Resolution and layout must be set before a PageSetup is made from the writer, since it reads
  // both once.
  writer.setResolution(300);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, kMarginsMm,
                                   QPageLayout::Millimeter));
}

}  // namespace

bool PrintPaper(const PaperLines& paper, QPagedPaintDevice& device) {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  const PageSetup setup(device);
  const std::vector<double> heights = LineHeights(paper, setup, device);
  const std::vector<std::size_t> pageStarts = PageStarts(paper, heights, setup);
  const int pages = static_cast<int>(pageStarts.size());
  for (int p = 0; p < pages; ++p) {
    // Beginning the painter has already opened the first page, so only later ones are asked for.
    if (p > 0 && !device.newPage()) return false;
    const std::size_t from = pageStarts[static_cast<std::size_t>(p)];
    const std::size_t to =
        p + 1 < pages ? pageStarts[static_cast<std::size_t>(p) + 1] : paper.lines.size();
    double top = 0;
    // Forgotten at each page, so that a table carried over is ruled along its top again.
    const PaperColumns* lastColumns = nullptr;
    for (std::size_t i = from; i < to; ++i) {
      const PaperLine& line = paper.lines[i];
      PaintLine(painter, setup, line, QRectF(0, top, setup.body.width(), heights[i]), lastColumns);
      lastColumns = line.columns;
      top += heights[i];
    }
    PaintFooter(painter, setup, p, pages);
  }
  return painter.end();
}

bool WritePaperPdf(const PaperLines& paper, const QString& path, QString* error) {
  // Written aside and put in place only when whole: a failure leaves no half a file.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = QStringLiteral("файл %1 не создаётся: %2").arg(path, file.errorString());
    return false;
  }
  QPdfWriter writer(&file);
  SetUpPdfWriter(writer);
  writer.setTitle(QString::fromStdString(paper.title));
  writer.setCreator(QStringLiteral("ormik-console"));
  // PrintPaper ends its painter before it returns true, so the PDF is complete before the commit.
  // On failure the return without a commit drops the temporary data, and a file already at the
  // path stays as it was.
  if (!PrintPaper(paper, writer)) {
    if (error) *error = QStringLiteral("файл %1 не создаётся").arg(path);
    return false;
  }
  if (!file.commit()) {
    if (error) *error = QStringLiteral("файл %1 не записан: %2").arg(path, file.errorString());
    return false;
  }
  return true;
}

QStringList PaperOverflows(const PaperLines& paper) {
  // The writer needs a device to exist, but only its metrics are used and nothing is painted into
  // the buffer.
  QBuffer nowhere;
  nowhere.open(QIODevice::WriteOnly);
  QPdfWriter writer(&nowhere);
  SetUpPdfWriter(writer);
  const PageSetup setup(writer);
  QStringList overflows;
  for (const PaperLine& line : paper.lines) {
    if (line.columns == nullptr) continue;
    const QFontMetricsF metrics(setup.FontOf(line.kind), &writer);
    for (std::size_t c = 0; c < line.cells.size() && c < line.columns->size(); ++c) {
      const double room = setup.CellRect(*line.columns, c, 0, 0).width();
      const QString cell = Cell(line, c);
      // Words break at spaces and line ends; a no-break space keeps a number whole.
      for (const QString& word : cell.split(QRegularExpression(QStringLiteral("[ \\n]")))) {
        if (metrics.horizontalAdvance(word) > room) {
          overflows << cell;
          // One word too wide is enough, so a cell is listed once however many of its words
          // overflow.
          break;
        }
      }
    }
  }
  return overflows;
}

void SetUpPaperPrinter(QPrinter& printer) {
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageMargins(kMarginsMm, QPageLayout::Millimeter);
}

}  // namespace ormik

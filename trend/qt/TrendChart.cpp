/*
 * Paints the trend in a widget and lets the mouse drag, zoom and read it. A paint first lays a
 * Frame, which fixes the span of time, reduces the samples to one column per device pixel and
 * builds the scales; the painting steps then work from that Frame and from `columns_`. The plot,
 * span and pixel ratio of the last paint stay in members, and the mouse handlers and the readout
 * use them to turn positions into time. Two single-shot timers ask for repaints: one for changed
 * data, one for the moving clock, which a paint arms again while the view follows now.
 */
#include "TrendChart.h"

#include <QDateTime>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ParamEntryText.h"
#include "TrendDoseLine.h"
#include "TrendScales.h"
#include "TrendTimeAxis.h"

namespace ormik {

namespace {

constexpr int kRepaintMs = 500;  // at most two repaints a second
constexpr int kLeftAxis = 46;
constexpr int kRightAxis = 52;
constexpr int kLegendHeight = 16;
constexpr int kTopMargin = kLegendHeight + 4;
constexpr int kBottomAxis = 16;
constexpr int kLabelPx = 10;
constexpr int kInset = 3;  // between the frame and the values' range
// Pixels between grid lines of the weight axis, at least.
constexpr int kValueTickGap = 28;
// And between the time axis's ticks: room for a label and air around it.
constexpr int kTimeTickGap = 70;
// The wheel's one notch zooms in or out by this much.
constexpr double kZoomPerNotch = 0.8;

const QColor kWeightColour(0, 0, 128);
const QColor kSumColour(0, 128, 0);
const QColor kDoseColour(200, 90, 0);
// Translucent, so that a grid line is a little darker than whatever lies under it.
const QColor kGridColour(0, 0, 0, 30);
// Opaque tints, not translucent ones: filling with an opaque colour costs a fraction of
// blending, and the bands lie under everything else anyway.
const QColor kDosingShade(196, 255, 255);
const QColor kAlarmBand(255, 186, 186);
const QColor kBatchMarker(128, 0, 128);
const QColor kCursorColour(64, 64, 64);

// The operators read numbers with a decimal comma, as on the form.
QString Number(double value, int decimals) {
  // The C locale writes a decimal point whatever the system is set to, so replacing that one
  // character is enough.
  return QLocale::c().toString(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString Kg(double value, int places) {
  return Number(value, places);
}

// The Доза field's places when the weight has `weightPlaces` (the comma the panel shows).
int DoseFieldPlaces(int weightPlaces) {
  // The places become a power of ten, 3 places giving 1000; a count of zero or less leaves it at
  // 1.
  std::int32_t decScale = 1;
  for (int i = 0; i < weightPlaces; ++i) decScale *= 10;
  constexpr int kAtGrams = 2;  // the field's places while the weight shows grams
  return ParamFieldDecimals(decScale, false).value_or(kAtGrams);
}

// A cosmetic pen stays one device pixel wide whatever the painter's scale, which matters because
// paintChart scales the painter before the lines are drawn.
QPen CosmeticPen(const QColor& colour) {
  QPen pen(colour, 1);
  pen.setCosmetic(true);
  return pen;
}

}  // namespace

TrendChart::TrendChart(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TrendChart"));
  // Without tracking, move events would come only while a button is held, and the cursor line
  // would not follow the mouse.
  setMouseTracking(true);
  // This promises Qt that a paint covers the whole widget, so nothing is erased beforehand;
  // paintChart keeps the promise by filling the rectangle with white first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  clock_ = [] { return QDateTime::currentMSecsSinceEpoch(); };
  repaint_.setSingleShot(true);
  connect(&repaint_, &QTimer::timeout, this, [this] {
    // Another paint may have come while the timer ran; it cleared `dirty_` and already showed the
    // new data.
    if (dirty_) update();
  });
  // Single shot, because the wait depends on the span and the width, which may differ from one
  // paint to the next.
  clockTimer_.setSingleShot(true);
  connect(&clockTimer_, &QTimer::timeout, this, [this] { clockTick(); });
}

void TrendChart::setClock(std::function<std::int64_t()> clock) {
  clock_ = std::move(clock);
}

// Freezes now at one moment, so the view's end, open alarms and the last dose level no longer
// depend on when the paint runs.
void TrendChart::setNowForTest(std::int64_t utcMs) {
  setClock([utcMs] { return utcMs; });
}

std::int64_t TrendChart::nowMs() const {
  return clock_();
}

std::int64_t TrendChart::viewEndMs() const {
  return window_.EndAt(nowMs());
}

// Marks the picture as stale and sees to a repaint. A call while the timer runs can shorten the
// wait but not lengthen it, so a steady stream of changes cannot put the repaint off.
void TrendChart::dataChanged(bool urgent) {
  dirty_ = true;
  // Live, new seconds show as the view moves with the clock; in history they may lie in view.
  if (!urgent && window_.following) return;
  // In history a change that is not urgent waits at least one column's time: 8 hours over 960
  // columns are 30 s a column, so the repaint comes after 30 s. Before the first paint there are
  // no columns, and 1 keeps the division valid.
  const int columns = std::max(1, static_cast<int>(columns_.size()));
  const int columnMs = static_cast<int>(window_.spanMs / columns);
  const int wait = urgent ? kRepaintMs : std::max(kRepaintMs, columnMs);
  if (!repaint_.isActive() || repaint_.remainingTime() > wait) repaint_.start(wait);
}

void TrendChart::setWindow(const TrendWindow& window) {
  window_ = window;
  // Data handed over by showPast serve history alone, so following the clock drops them. The
  // signal goes out after `window_` is set, so that a receiver reads the new window.
  if (window_.following) past_.reset();
  emit windowChanged();
  update();
}

void TrendChart::setSpanMs(std::int64_t spanMs) {
  const double factor = static_cast<double>(spanMs) / static_cast<double>(window_.spanMs);
  TrendWindow w = ZoomedWindow(window_, factor, 0.5, nowMs());
  // Undoes both the rounding through `factor` and the limits that ZoomedWindow puts on a span.
  w.spanMs = spanMs;  // the buttons' spans exactly
  // History stays history, however near it lies to now.
  if (!window_.following) {
    w.following = false;
    // The middle of the view stays put, as far as now allows: an hour ending at 12:00 widened to 4
    // hours keeps 11:30 in the middle and would end at 13:30, but ends at 13:00 if that is now.
    w.endMs = std::min(window_.endMs - window_.spanMs / 2 + spanMs / 2, nowMs());
  }
  setWindow(w);
}

void TrendChart::followNow() {
  TrendWindow w = window_;
  w.following = true;
  // Zero is what ZoomedWindow and PannedWindow also leave when they switch to following, so two
  // following windows compare equal in mouseMoveEvent.
  w.endMs = 0;
  setWindow(w);
}

void TrendChart::showAround(std::int64_t centreMs) {
  TrendWindow w = window_;
  w.following = false;
  // For a recent centre the end may lie past now; the window is still history and does not move
  // with the clock.
  w.endMs = centreMs + window_.spanMs / 2;
  setWindow(w);
}

void TrendChart::showPast(TrendData past, std::int64_t centreMs) {
  // Stored before the window moves, so that the repaint finds it; showAround turns following off,
  // and so setWindow does not drop it.
  past_ = std::make_unique<TrendData>(std::move(past));
  showAround(centreMs);
}

// Repaints once the view has moved by a whole column since the last paint, otherwise waits for the
// rest. One hour over 1200 columns is 3000 ms a column, so 2000 ms after a paint it waits another
// 1000 ms.
void TrendChart::clockTick() {
  // Hidden or in history, the chain of ticks ends here; the next paint of a following view starts
  // it again.
  if (!isVisible() || !window_.following) return;
  const std::int64_t columns =
      std::max<std::int64_t>(1, static_cast<std::int64_t>(columns_.size()));
  const std::int64_t columnMs = window_.spanMs / columns;
  const std::int64_t moved = nowMs() - lastToMs_;
  if (moved >= columnMs) {
    update();
  } else {
    clockTimer_.start(static_cast<int>(std::max<std::int64_t>(kRepaintMs, columnMs - moved)));
  }
}

// Runs after the paint, when `columns_` has its new size. Starting a timer that already runs
// restarts it, so the wait counts from the latest paint.
void TrendChart::scheduleClockTick() {
  if (!window_.following) return;
  const std::int64_t columns =
      std::max<std::int64_t>(1, static_cast<std::int64_t>(columns_.size()));
  clockTimer_.start(static_cast<int>(std::max<std::int64_t>(kRepaintMs, window_.spanMs / columns)));
}

QRect TrendChart::plotRect(const QRect& rect) const {
  return rect.adjusted(kLeftAxis, kTopMargin, -kRightAxis, -kBottomAxis);
}

void TrendChart::paintEvent(QPaintEvent*) {
  dirty_ = false;
  QPainter painter(this);
  paintChart(painter, rect());
  scheduleClockTick();
}

// What one paint works with: where the plot lies, in the widget's and in device pixels, the
// span of time in view and the scales.
struct TrendChart::Frame {
  QRect rect;
  QRect plot;
  QRect device;  // the plot in device pixels
  double dpr = 1.0;
  int width = 0;  // device pixel columns
  std::int64_t nowMs = 0;
  std::int64_t fromMs = 0;
  std::int64_t toMs = 0;
  std::vector<DoseLevel> doses;
  TrendScales scales;
  TimeAxis times;
  QFont font;  // the labels'
  // In device pixels, the place of a moment.
  double xOfMs(std::int64_t ms) const {
    // Not clamped: a moment before `fromMs` lands left of the plot, so paintLines cuts the dose
    // lines to the plot and paintBatches tests the time first.
    return device.left() +
           static_cast<double>(ms - fromMs) / static_cast<double>(toMs - fromMs) * width;
  }
};

void TrendChart::paintChart(QPainter& painter, const QRect& rect) {
  painter.fillRect(rect, Qt::white);
  const QRect plot = plotRect(rect);
  // No room for a chart: `columns_` and the values kept from the last paint stay as they were.
  if (plot.width() < 2 || plot.height() < 2) return;
  const Frame frame = layFrame(painter, rect, plot);
  painter.setFont(frame.font);
  // In device pixels: the bands, the grid and the lines.
  painter.save();
  // Cancels the scale Qt applies for the screen, so that one unit is one device pixel: at a ratio
  // of 1.5, a plot 600 wide has 900 columns.
  painter.scale(1.0 / frame.dpr, 1.0 / frame.dpr);
  // The order is the stacking: the bands are opaque and would hide the grid and the lines if
  // painted after them.
  paintBands(painter, frame);
  paintGrid(painter, frame);
  paintLines(painter, frame);
  painter.restore();
  // In the widget's pixels: the frame and the axes' labels, the batches, the legend, the
  // cursor.
  paintAxes(painter, frame);
  paintBatches(painter, frame);
  paintLegend(painter, frame);
  paintCursor(painter, frame);
}

TrendChart::Frame TrendChart::layFrame(QPainter& painter, const QRect& rect, const QRect& plot) {
  Frame f;
  f.rect = rect;
  f.plot = plot;
  // Read once, so that the view's end, the last dose level and the open alarms' bands agree within
  // one paint.
  f.nowMs = nowMs();
  f.toMs = window_.EndAt(f.nowMs);
  f.fromMs = f.toMs - window_.spanMs;
  // The data are drawn a device pixel a column, so that nothing is left between columns on
  // a scaled screen.
  f.dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  f.device = QRect(static_cast<int>(std::lround(plot.left() * f.dpr)),
                   static_cast<int>(std::lround(plot.top() * f.dpr)),
                   static_cast<int>(std::lround(plot.width() * f.dpr)),
                   static_cast<int>(std::lround(plot.height() * f.dpr)));
  f.width = f.device.width();
  // Kept for the time between paints: the mouse and the readout must reckon with the span that is
  // on the screen, not with one that has moved on since.
  lastPlot_ = plot;
  lastFromMs_ = f.fromMs;
  lastToMs_ = f.toMs;
  lastDpr_ = f.dpr;
  const TrendData& data = shown();
  // One entry for each device column; the painting loops run to `f.width` and index `columns_` by
  // it without a further check.
  columns_ = DecimateTrend(data.samples, f.fromMs, f.toMs, f.width);
  // The first dose reaches back to the first sample, or to the view's left edge when there are no
  // samples.
  f.doses = DoseLevels(data.batches, data.samples.empty() ? f.fromMs : data.samples.front().utcMs,
                       f.nowMs);
  // A little inside the frame, so that a weight of zero is not hidden under it.
  f.scales =
      ScalesInView(columns_, f.doses, f.fromMs, f.toMs, std::max(2, plot.height() / kValueTickGap),
                   f.device.top() + kInset * f.dpr, f.device.bottom() - kInset * f.dpr);
  f.font = font();
  f.font.setPixelSize(kLabelPx);
  const QFontMetrics metrics(f.font);
  // Reckoned in the widget's pixels, as the font's metrics are. The gap is sized for the longer
  // label, the one with seconds.
  f.times = RoundTimeAxis(
      f.fromMs, f.toMs, plot.width(),
      std::max(kTimeTickGap, metrics.horizontalAdvance(QStringLiteral("00:00:00")) + 16),
      QDateTime::fromMSecsSinceEpoch(f.toMs).offsetFromUtc());
  return f;
}

void TrendChart::paintBands(QPainter& painter, const Frame& f) const {
  const QRect& device = f.device;
  for (int x = 0; x < f.width;) {
    if (!columns_[static_cast<std::size_t>(x)].dosing) {
      ++x;
      continue;
    }
    // Neighbouring dosing columns share one fill: columns 10 to 14 stop at `end` 15 and make one
    // rectangle 5 wide.
    int end = x;
    while (end < f.width && columns_[static_cast<std::size_t>(end)].dosing) ++end;
    painter.fillRect(QRect(device.left() + x, device.top(), end - x, device.height()),
                     kDosingShade);
    x = end;
  }
  for (const TrendAlarm& a : shown().alarms) {
    // A standing episode lasts until now.
    const std::int64_t end = a.open ? std::max(a.endMs, f.nowMs) : a.endMs;
    const ColumnRun run = ColumnsOfTime(a.beginMs, end, f.fromMs, f.toMs, f.width);
    if (run.end <= run.first) continue;
    // Painted after the dosing shade and opaque, so the alarm's colour wins in a column that has
    // both.
    painter.fillRect(
        QRect(device.left() + run.first, device.top(), run.end - run.first, device.height()),
        kAlarmBand);
  }
}

void TrendChart::paintGrid(QPainter& painter, const Frame& f) const {
  QVector<QLineF> grid;
  for (const double v : f.scales.weight.axis.ticks) {
    // The half puts the line on the middle of a pixel row rather than on the border between two
    // rows.
    const double y = std::round(f.scales.weight.ToY(v)) + 0.5;
    // QRect's right() is the last pixel inside, left + width - 1, so one more reaches the plot's
    // true edge.
    grid.append(QLineF(f.device.left(), y, f.device.right() + 1, y));
  }
  for (const TimeTick& t : f.times.ticks) {
    // Rounded down, not to the nearest, so that the line stands in the column that holds the
    // tick's moment.
    const double x = std::floor(f.xOfMs(t.utcMs)) + 0.5;
    grid.append(QLineF(x, f.device.top(), x, f.device.bottom() + 1));
  }
  painter.setPen(CosmeticPen(kGridColour));
  painter.drawLines(grid);
}

void TrendChart::paintLines(QPainter& painter, const Frame& f) const {
  const QRect& device = f.device;
  const PlotScale& weight = f.scales.weight;
  // The weight: a bar per column, a line where the next column continues without a gap.
  QVector<QLineF> weightLines;
  // At most two lines a column: its own bar and the one that joins it to the left.
  weightLines.reserve(f.width * 2);
  int previous = -1;
  for (int x = 0; x < f.width; ++x) {
    const TrendColumn& c = columns_[static_cast<std::size_t>(x)];
    // Skipped without touching `previous`, so a join can bridge empty columns, for instance when
    // the samples are sparser than the pixels.
    if (!c.hasWeight) continue;
    const double px = device.left() + x + 0.5;
    if (c.joinsPrevious && previous >= 0) {
      const TrendColumn& p = columns_[static_cast<std::size_t>(previous)];
      weightLines.append(
          QLineF(device.left() + previous + 0.5, weight.ToY(p.last), px, weight.ToY(c.first)));
    }
    weightLines.append(QLineF(px, weight.ToY(c.min), px, weight.ToY(c.max)));
    previous = x;
  }
  painter.setPen(CosmeticPen(kWeightColour));
  painter.drawLines(weightLines);

  // The Доза: dashed, on the weight's scale.
  QVector<QLineF> doseLines;
  for (std::size_t i = 0; i < f.doses.size(); ++i) {
    const DoseLevel& d = f.doses[i];
    if (d.toMs <= f.fromMs || d.fromMs >= f.toMs) continue;
    const double x0 = std::max<double>(device.left(), f.xOfMs(d.fromMs));
    const double x1 = std::min<double>(device.right() + 1, f.xOfMs(d.toMs));
    const double y = weight.ToY(d.kg);
    doseLines.append(QLineF(x0, y, x1, y));
    // Two levels that touch are linked by an upright line at the change, provided it lies inside
    // the view; a change at or before the left edge would put that line on the edge.
    if (i > 0 && f.doses[i - 1].toMs == d.fromMs && d.fromMs > f.fromMs) {
      doseLines.append(QLineF(x0, weight.ToY(f.doses[i - 1].kg), x0, y));
    }
  }
  QPen dosePen = CosmeticPen(kDoseColour);
  // The pattern counts in pen widths, and the pen is one pixel wide: 5 pixels drawn, 3 left out.
  dosePen.setDashPattern({5, 3});
  painter.setPen(dosePen);
  painter.drawLines(doseLines);

  // The sum: a step line, held until it changes.
  QVector<QLineF> sumLines;
  bool haveSum = false;
  double lastY = 0.0;
  double lastX = 0.0;
  for (int x = 0; x < f.width; ++x) {
    const TrendColumn& c = columns_[static_cast<std::size_t>(x)];
    if (!c.hasSum) continue;
    const double px = device.left() + x + 0.5;
    const double y = f.scales.sum.ToY(c.sum);
    // The first sum just sets the starting point. Sums of 100, 100 and 130 in columns 3, 4 and 5
    // give a level line at 100 from 3 to 5 and then a step up in column 5. Columns without a sum
    // are bridged.
    if (haveSum) {
      sumLines.append(QLineF(lastX, lastY, px, lastY));
      if (y != lastY) sumLines.append(QLineF(px, lastY, px, y));
    }
    haveSum = true;
    lastX = px;
    lastY = y;
  }
  painter.setPen(CosmeticPen(kSumColour));
  painter.drawLines(sumLines);
}

void TrendChart::paintAxes(QPainter& painter, const Frame& f) const {
  const QRect& plot = f.plot;
  const QRect& rect = f.rect;
  painter.setPen(QColor(128, 128, 128));
  // An outline drawn with a one pixel pen reaches one pixel past the rectangle on the right and
  // below, hence the shrinking.
  painter.drawRect(plot.adjusted(0, 0, -1, -1));
  const double dpr = f.dpr;
  // The scales give rows in device pixels, while the labels are drawn in the widget's, so the
  // ratio is divided out again.
  const auto yOfDevice = [dpr](double y) { return static_cast<int>(std::lround(y / dpr)); };
  for (const double v : f.scales.weight.axis.ticks) {
    const int y = yOfDevice(f.scales.weight.ToY(v));
    painter.setPen(kWeightColour);
    painter.drawLine(plot.left() - 3, y, plot.left() - 1, y);
    painter.drawText(QRect(rect.left(), y - 6, kLeftAxis - 5, 12),
                     Qt::AlignRight | Qt::AlignVCenter, Number(v, f.scales.weight.axis.decimals));
  }
  for (const double v : f.scales.sum.axis.ticks) {
    const int y = yOfDevice(f.scales.sum.ToY(v));
    painter.setPen(kSumColour);
    painter.drawLine(plot.right() + 1, y, plot.right() + 3, y);
    painter.drawText(QRect(plot.right() + 5, y - 6, kRightAxis - 5, 12),
                     Qt::AlignLeft | Qt::AlignVCenter, Number(v, f.scales.sum.axis.decimals));
  }
  painter.setPen(Qt::black);
  const QFontMetrics metrics(f.font);
  for (const TimeTick& t : f.times.ticks) {
    const int x = static_cast<int>(std::floor(f.xOfMs(t.utcMs) / dpr));
    painter.drawLine(x, plot.bottom() + 1, x, plot.bottom() + 3);
    const QString text = QString::fromStdString(t.label);
    const int w = metrics.horizontalAdvance(text);
    // A label is centred on its tick, but pushed inwards at either end so that the widget's edge
    // does not cut it.
    const int left = std::clamp(x - w / 2, rect.left(), rect.right() - w);
    painter.drawText(left, rect.bottom() - 2, text);
  }
}

void TrendChart::paintBatches(QPainter& painter, const Frame& f) const {
  // A small triangle on the top edge.
  const double top = f.plot.top();
  painter.setPen(Qt::NoPen);
  painter.setBrush(kBatchMarker);
  for (const TrendBatch& b : shown().batches) {
    if (b.atMs < f.fromMs || b.atMs > f.toMs) continue;
    // The painter is back in the widget's pixels here, so the device position is divided by the
    // ratio.
    const double x = f.xOfMs(b.atMs) / f.dpr;
    const QPointF triangle[3] = {{x - 4, top}, {x + 4, top}, {x, top + 7}};
    painter.drawPolygon(triangle, 3);
  }
  // The painter is shared: left in place, this brush would fill the box that paintCursor outlines
  // with drawRect, over its background.
  painter.setBrush(Qt::NoBrush);
}

void TrendChart::paintLegend(QPainter& painter, const Frame& f) {
  // The same for every paint of the same width: drawn once into a picture of its own, on the
  // chart's white, and copied from it after.
  const QRect strip(f.plot.left(), f.rect.top() + 2, f.plot.width(), kLegendHeight);
  const LegendKey key{strip, f.dpr, f.font};
  if (legend_.isNull() || !(legendKey_ == key)) {
    // Made in device pixels and then told its ratio, so the text stays sharp: a strip of 500 by 16
    // at ratio 2 is a picture of 1000 by 32.
    QPixmap layer((QSizeF(strip.size()) * f.dpr).toSize());
    layer.setDevicePixelRatio(f.dpr);
    layer.fill(Qt::white);
    QPainter on(&layer);
    on.setFont(f.font);
    // drawLegend works in the widget's coordinates; this moves the strip's corner to the picture's
    // origin.
    on.translate(-strip.topLeft());
    drawLegend(on, f);
    on.end();
    legend_ = layer;
    legendKey_ = key;
  }
  painter.drawPixmap(strip.topLeft(), legend_);
}

void TrendChart::drawLegend(QPainter& painter, const Frame& f) const {
  // As much of it as fits over the plot.
  const QFontMetrics metrics(f.font);
  const int legendY = f.rect.top() + 2;
  const int legendMid = legendY + kLegendHeight / 2 - 1;
  int x = f.plot.left();
  const auto item = [&](const QString& text, const std::function<void(int)>& mark) {
    const int w = 16 + metrics.horizontalAdvance(text) + 12;
    // The gap after the text need not fit. An item that is too wide is left out without moving
    // `x`, so a shorter one after it can still take the place.
    if (x + w - 12 > f.plot.right()) return;
    mark(x);
    painter.setPen(Qt::black);
    painter.drawText(QRect(x + 16, legendY, w, kLegendHeight - 2), Qt::AlignLeft | Qt::AlignVCenter,
                     text);
    x += w;
  };
  const auto line = [&](const QPen& pen) {
    return [&, pen](int at) {
      painter.setPen(pen);
      painter.drawLine(at, legendMid, at + 12, legendMid);
    };
  };
  const auto box = [&](const QColor& colour) {
    return [&, colour](int at) { painter.fillRect(QRect(at, legendMid - 4, 12, 9), colour); };
  };
  QPen legendDose(kDoseColour, 1);
  legendDose.setDashPattern({3, 2});
  item(QStringLiteral("Вес"), line(QPen(kWeightColour, 2)));
  item(QStringLiteral("Доза"), line(legendDose));
  item(QStringLiteral("Сумма"), line(QPen(kSumColour, 2)));
  item(QStringLiteral("Дозирование"), box(kDosingShade));
  item(QStringLiteral("Авария"), box(kAlarmBand));
  item(QStringLiteral("Партия"), [&](int at) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBatchMarker);
    const QPointF triangle[3] = {
        {at + 2.0, legendMid - 3.0}, {at + 10.0, legendMid - 3.0}, {at + 6.0, legendMid + 4.0}};
    painter.drawPolygon(triangle, 3);
    painter.setBrush(Qt::NoBrush);
  });
}

void TrendChart::paintCursor(QPainter& painter, const Frame& f) const {
  // A line and what lies under it.
  const QRect& plot = f.plot;
  // The position dates from the last mouse move and the plot may have changed size since, so it is
  // tested against this paint's plot.
  if (!cursorX_ || !plot.contains(QPoint(*cursorX_, plot.center().y()))) return;
  const QFontMetrics metrics(f.font);
  painter.setPen(CosmeticPen(kCursorColour));
  painter.drawLine(*cursorX_, plot.top(), *cursorX_, plot.bottom());
  const QStringList lines = readoutLines(*cursorX_);
  int boxWidth = 0;
  for (const QString& l : lines) boxWidth = std::max(boxWidth, metrics.horizontalAdvance(l));
  boxWidth += 10;
  const int boxHeight = static_cast<int>(lines.size()) * metrics.height() + 6;
  int left = *cursorX_ + 6;
  // Near the right edge the box changes sides: with the cursor at 500, a box 120 wide and the
  // plot's right at 600, 506 + 120 is too far, so it starts at 374.
  if (left + boxWidth > plot.right()) left = *cursorX_ - 6 - boxWidth;
  left = std::max(left, plot.left() + 1);
  const QRect box(left, plot.top() + 10, boxWidth, boxHeight);
  painter.fillRect(box, QColor(255, 255, 240));
  painter.setPen(kCursorColour);
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  painter.setPen(Qt::black);
  for (int i = 0; i < lines.size(); ++i) {
    painter.drawText(box.left() + 5, box.top() + 3 + metrics.ascent() + i * metrics.height(),
                     lines[i]);
  }
}

// Works from the plot, span and columns of the last paint, so that the text agrees with the
// picture under the cursor.
QStringList TrendChart::readoutLines(int x) const {
  QStringList lines;
  if (columns_.empty() || lastPlot_.width() <= 0) return lines;
  const int offset = x - lastPlot_.left();
  // Multiplied before dividing, as whole numbers: 150 px into a 600 px plot of one hour is 900000
  // ms, a quarter of an hour after the start.
  const std::int64_t ms =
      lastFromMs_ + (lastToMs_ - lastFromMs_) * offset / std::max(1, lastPlot_.width());
  lines << QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
  // From the widget's pixels to a device column: offset 100 at ratio 1.5 is column 150. Rounding
  // can lead past the last column, which the clamp below catches.
  const int column = static_cast<int>(std::floor(offset * lastDpr_));
  const TrendColumn& c = columns_[static_cast<std::size_t>(
      std::clamp(column, 0, static_cast<int>(columns_.size()) - 1))];
  // The weight and the sum with the places of the latest weight read; the Доза with its
  // field's.
  const int places = data_.weightPlaces;
  if (c.hasWeight) {
    lines << (c.min == c.max ? QStringLiteral("Вес %1 кг").arg(Kg(c.last, places))
                             : QStringLiteral("Вес %1 кг (%2 … %3)")
                                   .arg(Kg(c.last, places), Kg(c.min, places), Kg(c.max, places)));
  } else {
    lines << QStringLiteral("Нет данных о весе");
  }
  if (c.hasSum) lines << QStringLiteral("Сумма %1 кг").arg(Kg(c.sum, places));
  const int dosePlaces = DoseFieldPlaces(places);
  for (const DoseLevel& d : DoseLevels(shown().batches, lastFromMs_, nowMs())) {
    // Half open, so at the moment of a change the later level alone is named.
    if (ms >= d.fromMs && ms < d.toMs) {
      lines << QStringLiteral("Доза %1 кг").arg(Kg(d.kg, dosePlaces));
    }
  }
  if (c.dosing) lines << QStringLiteral("Дозирование");
  const double msPerPx =
      static_cast<double>(lastToMs_ - lastFromMs_) / std::max(1, lastPlot_.width());
  for (const TrendBatch& b : shown().batches) {
    // Four pixels either way is the width of the triangle paintBatches draws: at 6 s a pixel,
    // batches up to 24 s from the cursor are listed, with their own places.
    if (std::abs(static_cast<double>(b.atMs - ms)) <= 4 * msPerPx) {
      lines << QStringLiteral("Партия %1 кг").arg(Kg(b.netKg, b.places));
    }
  }
  for (const TrendAlarm& a : shown().alarms) {
    // An open alarm reaches to now, as its band does in paintBands.
    const std::int64_t end = a.open ? std::max(a.endMs, nowMs()) : a.endMs;
    if (ms >= a.beginMs && ms <= end) {
      lines << QStringLiteral("Авария %1: %2").arg(a.code).arg(QString::fromStdString(a.text));
    }
  }
  return lines;
}

QString TrendChart::readout() const {
  return cursorX_ ? readoutLines(*cursorX_).join(QLatin1Char('\n')) : QString();
}

void TrendChart::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !lastPlot_.contains(event->position().toPoint())) {
    QWidget::mousePressEvent(event);
    return;
  }
  dragFromX_ = event->position().toPoint().x();
  // The drag is reckoned from this copy, not from the previous move, so rounding does not add up
  // and dragging back restores the view.
  dragWindow_ = window_;
  setCursor(Qt::ClosedHandCursor);
}

void TrendChart::mouseMoveEvent(QMouseEvent* event) {
  const int x = event->position().toPoint().x();
  if (dragFromX_ && lastPlot_.width() > 0) {
    // Dragging to the right brings in the past, hence the minus: 60 px over a 600 px plot of one
    // hour is 6 minutes back.
    const std::int64_t deltaMs =
        -static_cast<std::int64_t>(x - *dragFromX_) * window_.spanMs / lastPlot_.width();
    const TrendWindow moved = PannedWindow(dragWindow_, deltaMs, nowMs());
    // setWindow emits a signal, so it is spared when the move changed nothing, as when a following
    // view is dragged towards the future.
    if (moved.following != window_.following || moved.endMs != window_.endMs) setWindow(moved);
  }
  cursorX_ = lastPlot_.contains(event->position().toPoint()) ? std::optional<int>(x) : std::nullopt;
  update();
}

void TrendChart::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && dragFromX_) {
    // Ends the drag; further moves then shift the cursor line and leave the window alone.
    dragFromX_.reset();
    unsetCursor();
  }
  QWidget::mouseReleaseEvent(event);
}

void TrendChart::wheelEvent(QWheelEvent* event) {
  // Qt reports 120 units for a usual wheel notch; finer wheels give fractions, which the power
  // below takes as they are.
  const double notches = event->angleDelta().y() / 120.0;
  if (notches == 0.0 || lastPlot_.width() <= 0) {
    // An ignored event goes on to the parent widget, which may scroll with it.
    event->ignore();
    return;
  }
  const double anchor =
      static_cast<double>(event->position().x() - lastPlot_.left()) / lastPlot_.width();
  // Two notches up give 0.8 * 0.8 = 0.64 of the span, one notch down gives 1.25 times. Over the
  // axes the anchor lies outside 0 to 1, and ZoomedWindow clamps it.
  setWindow(ZoomedWindow(window_, std::pow(kZoomPerNotch, notches), anchor, nowMs()));
  event->accept();
}

void TrendChart::leaveEvent(QEvent*) {
  // No move event follows once the mouse has left, so without this the line and its box would stay
  // on the chart.
  cursorX_.reset();
  update();
}

}  // namespace ormik

/*
 * Draws a time window of weight, sum, dosing, alarms and batches, and explains the point under the
 * mouse. The window is a span and a right edge: the clock in live mode, a fixed moment otherwise.
 * A data change sets a flag and starts a single-shot timer, while a change of window asks for a
 * repaint directly. Painting reduces the samples to pixel columns, fits both scales to them and
 * draws from back to front. It keeps the columns, plot and times, and the tooltip places the mouse
 * by those.
 */
#include "TrendChart.h"

#include <QDateTime>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace ormik {

namespace {

constexpr int kRepaintMs = 500;  // at most two repaints a second
constexpr int kLeftAxis = 46;
constexpr int kRightAxis = 52;
constexpr int kTopMargin = 8;
constexpr int kBottomAxis = 16;

const QColor kWeightColour(0, 0, 128);
const QColor kSumColour(0, 128, 0);
// Opaque tints, not translucent ones: filling with an opaque colour costs a fraction of
// blending, and the bands lie under everything else anyway.
const QColor kDosingShade(196, 255, 255);
const QColor kAlarmBand(255, 186, 186);
const QColor kBatchMarker(128, 0, 128);

QString Kg(double value) {
  // The operators read numbers with a decimal comma, as on the form.
  return QLocale::c().toString(value, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

struct Scale {
  double low = 0.0;
  double high = 1.0;
  // Low lands on the bottom pixel row and high on the top one, hence height - 1. It divides by
  // high - low, so the two must differ; RangeOf sees to that.
  double toY(double v, const QRect& plot) const {
    return plot.bottom() - (v - low) / (high - low) * (plot.height() - 1);
  }
};

// Equal bounds are first widened by 1 each way, then 5% is added at both ends: 50 and 50 give 49
// to 51, then 48.9 to 51.1.
Scale RangeOf(double low, double high) {
  if (!(high > low)) {
    low -= 1.0;
    high += 1.0;
  }
  const double pad = (high - low) * 0.05;
  return {low - pad, high + pad};
}

}  // namespace

TrendChart::TrendChart(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TrendChart"));
  setMouseTracking(true);
  // Qt does not clear the background under this attribute, so paintChart has to fill the whole
  // rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  repaint_.setSingleShot(true);
  connect(&repaint_, &QTimer::timeout, this, [this] {
    // Another paint may have shown the new data while the timer ran; then there is nothing left to
    // do.
    if (dirty_) update();
  });
}

void TrendChart::dataChanged(bool urgent) {
  dirty_ = true;
  // The time one pixel column stands for: an hour over 542 pixels is about 6.6 s. The width can be
  // zero or negative in a tiny widget, hence the floor of 1.
  const int columnMs = static_cast<int>(spanMs_ / std::max(1, plotRect(rect()).width()));
  const int wait = urgent ? kRepaintMs : std::max(kRepaintMs, columnMs);
  // A running timer is only ever shortened, so a stream of calls cannot keep putting the repaint
  // off. An urgent call with 6 s still to run brings it down to 500 ms.
  if (!repaint_.isActive() || repaint_.remainingTime() > wait) repaint_.start(wait);
}

// The span must be above zero, since painting divides by it. Away from the live view endMs_ stays,
// so the right edge holds still and the centre moves.
void TrendChart::setSpanMs(std::int64_t spanMs) {
  spanMs_ = spanMs;
  update();
}

void TrendChart::followNow() {
  following_ = true;
  // Without past_, shown() returns the live data again.
  past_.reset();
  update();
}

// Leaves past_ alone, so journal data already shown stays in use. An hour around 12:00 ends at
// 12:30.
void TrendChart::showAround(std::int64_t centreMs) {
  following_ = false;
  endMs_ = centreMs + spanMs_ / 2;
  update();
}

void TrendChart::showPast(TrendData past, std::int64_t centreMs) {
  past_ = std::make_unique<TrendData>(std::move(past));
  showAround(centreMs);
}

std::int64_t TrendChart::nowMs() const {
  return fixedNow_ != 0 ? fixedNow_ : QDateTime::currentMSecsSinceEpoch();
}

std::int64_t TrendChart::viewEndMs() const {
  return following_ ? nowMs() : endMs_;
}

QRect TrendChart::plotRect(const QRect& rect) const {
  return rect.adjusted(kLeftAxis, kTopMargin, -kRightAxis, -kBottomAxis);
}

void TrendChart::paintEvent(QPaintEvent*) {
  dirty_ = false;
  QPainter painter(this);
  paintChart(painter, rect());
}

void TrendChart::paintChart(QPainter& painter, const QRect& rect) {
  painter.fillRect(rect, Qt::white);
  const QRect plot = plotRect(rect);
  if (plot.width() < 2 || plot.height() < 2) return;
  // The clock is read once, so that everything in this paint shares one window.
  const std::int64_t toMs = viewEndMs();
  const std::int64_t fromMs = toMs - spanMs_;
  lastPlot_ = plot;
  lastFromMs_ = fromMs;
  lastToMs_ = toMs;
  const int width = plot.width();
  const TrendData& data = shown();
  // The loops below index the columns by pixel offset, so there must be one for each pixel of the
  // plot's width.
  columns_ = DecimateTrend(data.samples, fromMs, toMs, width);
  const auto xOfMs = [&](std::int64_t ms) {
    return plot.left() + static_cast<double>(ms - fromMs) / static_cast<double>(spanMs_) * width;
  };

  // Scales from what is in view.
  double wLow = INFINITY, wHigh = -INFINITY, sLow = INFINITY, sHigh = -INFINITY;
  for (const TrendColumn& c : columns_) {
    if (c.hasWeight) {
      wLow = std::min(wLow, c.min);
      wHigh = std::max(wHigh, c.max);
    }
    if (c.hasSum) {
      sLow = std::min(sLow, c.sum);
      sHigh = std::max(sHigh, c.sum);
    }
  }
  // A low bound still infinite means no column had a value; a fixed scale then keeps the axis
  // labels meaningful.
  const Scale weight = std::isfinite(wLow) ? RangeOf(wLow, wHigh) : Scale{0.0, 10.0};
  const Scale sum = std::isfinite(sLow) ? RangeOf(sLow, sHigh) : Scale{0.0, 100.0};

  // Dosing periods, then alarm bands, under the lines.
  for (int x = 0; x < width;) {
    if (!columns_[static_cast<std::size_t>(x)].dosing) {
      ++x;
      continue;
    }
    // Neighbouring dosing columns become one rectangle: columns 10 to 14 give end = 15 and a width
    // of 5.
    int end = x;
    while (end < width && columns_[static_cast<std::size_t>(end)].dosing) ++end;
    painter.fillRect(QRect(plot.left() + x, plot.top(), end - x, plot.height()), kDosingShade);
    x = end;
  }
  for (const TrendAlarm& a : data.alarms) {
    // An open alarm reaches at least to the right edge of the view.
    const std::int64_t end = a.open ? std::max(a.endMs, toMs) : a.endMs;
    if (end < fromMs || a.beginMs > toMs) continue;
    const double x0 = std::max<double>(plot.left(), xOfMs(a.beginMs));
    // A short alarm is widened to one pixel: 2 s in an hour over 600 pixels would be a third of
    // one. The band is then cut at the plot's edge.
    const double x1 = std::min<double>(plot.right() + 1, std::max(xOfMs(end), x0 + 1));
    painter.fillRect(QRectF(x0, plot.top(), x1 - x0, plot.height()), kAlarmBand);
  }

  // Grid and axes.
  painter.setPen(QColor(220, 220, 220));
  QFont small = font();
  small.setPixelSize(10);
  painter.setFont(small);
  const QFontMetrics metrics(small);
  for (int i = 0; i <= 4; ++i) {
    const int y = plot.top() + i * (plot.height() - 1) / 4;
    painter.setPen(QColor(225, 225, 225));
    painter.drawLine(plot.left(), y, plot.right(), y);
    const double wv = weight.high - (weight.high - weight.low) * i / 4.0;
    const double sv = sum.high - (sum.high - sum.low) * i / 4.0;
    painter.setPen(kWeightColour);
    painter.drawText(QRect(rect.left(), y - 6, kLeftAxis - 3, 12),
                     Qt::AlignRight | Qt::AlignVCenter, Kg(wv));
    painter.setPen(kSumColour);
    painter.drawText(QRect(plot.right() + 3, y - 6, kRightAxis - 3, 12),
                     Qt::AlignLeft | Qt::AlignVCenter, Kg(sv));
  }
  painter.setPen(Qt::black);
  // About one label per 110 pixels: 542 pixels give 4 intervals, which are 15 minutes each for an
  // hour.
  const int ticks = std::max(2, width / 110);
  for (int i = 0; i <= ticks; ++i) {
    const std::int64_t ms = fromMs + spanMs_ * i / ticks;
    const int x = plot.left() + width * i / ticks;
    painter.drawLine(x, plot.bottom(), x, plot.bottom() + 3);
    const QString text = QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm"));
    const int w = metrics.horizontalAdvance(text);
    // The first and last labels would stick out past the rectangle if centred on their ticks, so
    // they are pushed inside.
    const int left = std::clamp(x - w / 2, rect.left(), rect.right() - w);
    painter.drawText(left, rect.bottom() - 2, text);
  }
  painter.setPen(QColor(128, 128, 128));
  // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so it is shrunk to
  // stay in the plot.
  painter.drawRect(plot.adjusted(0, 0, -1, -1));

  // The weight: a bar per column, a line where the next column continues without a gap.
  QVector<QLineF> weightLines;
  weightLines.reserve(width * 2);
  int previous = -1;
  for (int x = 0; x < width; ++x) {
    const TrendColumn& c = columns_[static_cast<std::size_t>(x)];
    if (!c.hasWeight) continue;
    const double px = plot.left() + x + 0.5;
    if (c.joinsPrevious && previous >= 0) {
      const TrendColumn& p = columns_[static_cast<std::size_t>(previous)];
      // Joins the last value of the earlier column to the first of this one, so the line follows
      // the order of the samples, not their extremes.
      weightLines.append(QLineF(plot.left() + previous + 0.5, weight.toY(p.last, plot), px,
                                weight.toY(c.first, plot)));
    }
    weightLines.append(QLineF(px, weight.toY(c.min, plot), px, weight.toY(c.max, plot)));
    previous = x;
  }
  painter.setPen(QPen(kWeightColour, 1));
  painter.drawLines(weightLines);

  // The sum: a step line, held until it changes.
  QVector<QLineF> sumLines;
  bool haveSum = false;
  double lastY = 0.0;
  double lastX = 0.0;
  for (int x = 0; x < width; ++x) {
    const TrendColumn& c = columns_[static_cast<std::size_t>(x)];
    if (!c.hasSum) continue;
    const double px = plot.left() + x + 0.5;
    const double y = sum.toY(c.sum, plot);
    if (haveSum) {
      // Across at the old height, then up or down at the new column. Columns without a sum are
      // bridged: 100 at column 10 and 150 at column 40 draw 100 all the way to 40.
      sumLines.append(QLineF(lastX, lastY, px, lastY));
      if (y != lastY) sumLines.append(QLineF(px, lastY, px, y));
    }
    haveSum = true;
    lastX = px;
    lastY = y;
  }
  painter.setPen(QPen(kSumColour, 1));
  painter.drawLines(sumLines);

  // Batches: a small triangle on the top edge.
  painter.setPen(Qt::NoPen);
  painter.setBrush(kBatchMarker);
  for (const TrendBatch& b : data.batches) {
    if (b.atMs < fromMs || b.atMs > toMs) continue;
    const double x = xOfMs(b.atMs);
    const QPointF triangle[3] = {
        {x - 4, double(plot.top())}, {x + 4, double(plot.top())}, {x, double(plot.top()) + 7}};
    painter.drawPolygon(triangle, 3);
  }
  painter.setBrush(Qt::NoBrush);
}

void TrendChart::mouseMoveEvent(QMouseEvent* event) {
  showHover(event->position().toPoint());
}

void TrendChart::leaveEvent(QEvent*) {
  QToolTip::hideText();
}

void TrendChart::showHover(const QPoint& pos) {
  // Before the first paint lastPlot_ is empty and contains no point, so the divisions below are
  // not reached.
  if (!lastPlot_.contains(pos) || columns_.empty()) {
    QToolTip::hideText();
    return;
  }
  const int x = pos.x() - lastPlot_.left();
  const std::int64_t ms =
      lastFromMs_ + (lastToMs_ - lastFromMs_) * x / std::max(1, lastPlot_.width());
  QStringList lines;
  lines << QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
  const TrendColumn& c = columns_[static_cast<std::size_t>(
      std::clamp<int>(x, 0, static_cast<int>(columns_.size()) - 1))];
  if (c.hasWeight) {
    lines << (c.min == c.max
                  ? QStringLiteral("Вес %1 кг").arg(Kg(c.last))
                  : QStringLiteral("Вес %1 кг (%2 … %3)").arg(Kg(c.last), Kg(c.min), Kg(c.max)));
  } else {
    lines << QStringLiteral("Нет данных о весе");
  }
  if (c.hasSum) lines << QStringLiteral("Сумма %1 кг").arg(Kg(c.sum));
  if (c.dosing) lines << QStringLiteral("Дозирование");
  for (const TrendBatch& b : shown().batches) {
    const double bx = lastPlot_.left() + static_cast<double>(b.atMs - lastFromMs_) /
                                             static_cast<double>(lastToMs_ - lastFromMs_) *
                                             lastPlot_.width();
    // The tolerance matches the marker, which reaches 4 pixels to either side.
    if (std::abs(bx - pos.x()) <= 4) lines << QStringLiteral("Партия %1 кг").arg(Kg(b.netKg));
  }
  for (const TrendAlarm& a : shown().alarms) {
    // An open alarm ends where its band was drawn to, at the right edge of the last paint.
    const std::int64_t end = a.open ? std::max(a.endMs, lastToMs_) : a.endMs;
    if (ms >= a.beginMs && ms <= end) {
      lines << QStringLiteral("Авария %1: %2").arg(a.code).arg(QString::fromStdString(a.text));
    }
  }
  QToolTip::showText(mapToGlobal(pos), lines.join(QLatin1Char('\n')), this);
}

}  // namespace ormik

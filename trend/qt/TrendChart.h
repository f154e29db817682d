#pragma once

#include <QFont>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "TrendData.h"
#include "TrendDecimation.h"
#include "TrendWindow.h"

namespace ormik {

// The weight trend: the weight as one minimum-maximum bar per pixel column, the Доза as a
// dashed line on the same scale (left), the sum as a step line on its own scale (right, from
// zero), dosing shaded, alarm episodes as red bands, batches as markers on the top edge, a
// legend over the plot. Axes tick at round values and round times.
//
// Live, the right edge follows the clock whatever arrives: time with no samples is a gap and
// a standing alarm's band grows. The wheel zooms in time, dragging pans; a view into the past
// is history until it is dragged back to now or followNow() is called. The mouse shows a
// cursor line with the time and the values under it.
//
// Repaints: live, once the view has moved by a pixel column (every 1 s at 10 minutes, 6 s at
// an hour, 50 s at 8 hours, on a 600-column chart), and within half a second of a new alarm
// or batch; never while hidden.
class TrendChart : public QWidget {
  Q_OBJECT

 public:
  explicit TrendChart(QWidget* parent = nullptr);

  TrendData& data() { return data_; }
  // Tells the chart that its data changed: repainted within half a second when `urgent`
  // (a new alarm or batch); new seconds show when the live view moves by a column.
  void dataChanged(bool urgent = false);

  // The span in view; history keeps its middle where it was.
  void setSpanMs(std::int64_t spanMs);
  std::int64_t spanMs() const { return window_.spanMs; }
  // Live: the right edge follows the clock (and history read from the journal is dropped).
  void followNow();
  void showAround(std::int64_t centreMs);
  // Shows `past` (read from the journal for a moment long gone) around `centreMs`, until
  // the view follows the clock again.
  void showPast(TrendData past, std::int64_t centreMs);
  bool following() const { return window_.following; }
  std::int64_t viewEndMs() const;

  // Where "now" comes from (UTC milliseconds); the system clock unless set.
  void setClock(std::function<std::int64_t()> clock);
  void setNowForTest(std::int64_t utcMs);
  // Called by the chart's timer: repaints when the live view has moved by a column.
  void clockTick();
  // The right edge and the plot's place of the last paint.
  std::int64_t paintedEndMs() const { return lastToMs_; }
  QRect plotArea() const { return lastPlot_; }

  // Paints the chart into `painter` over `rect` (used by paintEvent and the benchmark).
  void paintChart(QPainter& painter, const QRect& rect);
  // The columns the last paint drew (one per device pixel of the plot).
  const std::vector<TrendColumn>& columns() const { return columns_; }
  // The cursor's readout (time and values under the mouse), empty without a cursor.
  QString readout() const;

  QSize sizeHint() const override { return {640, 220}; }
  QSize minimumSizeHint() const override { return {240, 120}; }

 signals:
  // The window in time changed (span, live or history, the place in history).
  void windowChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  struct Frame;
  // The legend's picture is drawn again only when one of these changes.
  struct LegendKey {
    QRect strip;
    double dpr = 0.0;
    QFont font;
    bool operator==(const LegendKey& other) const {
      return strip == other.strip && dpr == other.dpr && font == other.font;
    }
  };

  // Where this paint puts the plot, the span in view, the columns and the scales.
  Frame layFrame(QPainter& painter, const QRect& rect, const QRect& plot);
  // The paint's steps, in the order they are drawn.
  void paintBands(QPainter& painter, const Frame& f) const;  // dosing and alarms
  void paintGrid(QPainter& painter, const Frame& f) const;
  void paintLines(QPainter& painter, const Frame& f) const;  // weight, Доза, sum
  void paintAxes(QPainter& painter, const Frame& f) const;   // the frame and the labels
  void paintBatches(QPainter& painter, const Frame& f) const;
  void paintLegend(QPainter& painter, const Frame& f);  // from the cached picture
  void drawLegend(QPainter& painter, const Frame& f) const;
  void paintCursor(QPainter& painter, const Frame& f) const;

  std::int64_t nowMs() const;
  // The margins around the plot for the labels of `rect`'s chart.
  QRect plotRect(const QRect& rect) const;
  void setWindow(const TrendWindow& window);
  void scheduleClockTick();
  QStringList readoutLines(int x) const;

  const TrendData& shown() const { return past_ ? *past_ : data_; }

  TrendData data_;
  std::unique_ptr<TrendData> past_;
  TrendWindow window_;
  std::function<std::int64_t()> clock_;
  bool dirty_ = false;
  QTimer repaint_;
  QTimer clockTimer_;
  std::vector<TrendColumn> columns_;
  // The scales of the last paint, for the cursor and the mouse.
  QRect lastPlot_;
  std::int64_t lastFromMs_ = 0;
  std::int64_t lastToMs_ = 0;
  double lastDpr_ = 1.0;
  std::optional<int> cursorX_;  // in the widget's coordinates
  // A drag: where it began and the window then.
  std::optional<int> dragFromX_;
  TrendWindow dragWindow_;
  QPixmap legend_;  // the legend, the chart's static layer
  LegendKey legendKey_;
};

}  // namespace ormik

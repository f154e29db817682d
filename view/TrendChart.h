#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "TrendData.h"
#include "TrendDecimation.h"

namespace ormik {

// The weight trend: the weight as one minimum-maximum bar per pixel column, the sum as a
// step line on its own scale (right), dosing shaded, alarm episodes as red bands, batches
// as markers on the top edge. Hovering shows the time and the values under the mouse, and
// an alarm's text over its band. Repaints at most twice a second however often the data
// changes, and new seconds no more often than the view moves by a pixel column (every
// 1 s at 10 minutes, 6 s at an hour, 50 s at 8 hours), since a column holds that long.
class TrendChart : public QWidget {
 public:
  explicit TrendChart(QWidget* parent = nullptr);

  TrendData& data() { return data_; }
  // Tells the chart that its data changed: repainted within half a second when `urgent`
  // (a new alarm or batch), else once the view has moved by a column.
  void dataChanged(bool urgent = false);

  void setSpanMs(std::int64_t spanMs);
  std::int64_t spanMs() const { return spanMs_; }
  // Live: the right edge follows the clock. Otherwise the view stands at `endMs`.
  void followNow();
  void showAround(std::int64_t centreMs);
  // Shows `past` (read from the journal for a moment long gone) around `centreMs`, until
  // the view follows the clock again.
  void showPast(TrendData past, std::int64_t centreMs);
  bool following() const { return following_; }
  // The moment the right edge stands for when following (tests set it).
  void setNowForTest(std::int64_t utcMs) { fixedNow_ = utcMs; }
  std::int64_t viewEndMs() const;

  // Paints the chart into `painter` over `rect` (used by paintEvent and the benchmark).
  void paintChart(QPainter& painter, const QRect& rect);
  // The columns the last paint drew.
  const std::vector<TrendColumn>& columns() const { return columns_; }

  QSize sizeHint() const override { return {640, 220}; }
  QSize minimumSizeHint() const override { return {240, 120}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QRect plotRect(const QRect& rect) const;
  std::int64_t nowMs() const;
  void showHover(const QPoint& pos);

  const TrendData& shown() const { return past_ ? *past_ : data_; }

  TrendData data_;
  std::unique_ptr<TrendData> past_;
  std::int64_t spanMs_ = 60 * 60 * 1000;
  bool following_ = true;
  std::int64_t endMs_ = 0;
  std::int64_t fixedNow_ = 0;
  bool dirty_ = false;
  QTimer repaint_;
  std::vector<TrendColumn> columns_;
  // The scales of the last paint, for the hover text.
  QRect lastPlot_;
  std::int64_t lastFromMs_ = 0;
  std::int64_t lastToMs_ = 0;
};

}  // namespace ormik

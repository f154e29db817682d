#pragma once

#include <QWidget>

#include "TrendChart.h"

class QButtonGroup;
class QLabel;
class QToolButton;

namespace ormik {

// The trend with its span buttons (10 мин, 1 ч, 8 ч). A view into the past says so over the
// chart ("История: …") with "К текущему", which takes it back to the live view.
class TrendPanel : public QWidget {
 public:
  explicit TrendPanel(QWidget* parent = nullptr);

  TrendChart& chart() { return *chart_; }
  void setSpanMinutes(int minutes);

 private:
  // The buttons and the history line after the chart's window changed.
  void showWindow();

  TrendChart* chart_;
  QButtonGroup* spans_;
  QLabel* history_;
  QToolButton* live_;
};

}  // namespace ormik

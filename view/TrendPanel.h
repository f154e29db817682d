#pragma once

#include <QWidget>

#include "TrendChart.h"

class QButtonGroup;

namespace ormik {

// The trend with its span buttons (10 мин, 1 ч, 8 ч) and a button back to the live view.
class TrendPanel : public QWidget {
 public:
  explicit TrendPanel(QWidget* parent = nullptr);

  TrendChart& chart() { return *chart_; }
  void setSpanMinutes(int minutes);

 private:
  TrendChart* chart_;
  QButtonGroup* spans_;
};

}  // namespace ormik

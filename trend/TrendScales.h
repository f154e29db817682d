#pragma once

#include <cstdint>
#include <vector>

#include "TrendDecimation.h"
#include "TrendDoseLine.h"
#include "TrendValueAxis.h"

namespace ormik {

// A value axis laid over the plot's rows: `top` and `bottom` in device pixels.
struct PlotScale {
  ValueAxis axis;
  double top = 0.0;
  double bottom = 1.0;
  // The row of `value`: the axis's high at the top, its low at the bottom.
  double ToY(double value) const {
    return bottom - (value - axis.low) / (axis.high - axis.low) * (bottom - top);
  }
};

// The trend's two scales: the weight's on the left (the Доза's line is drawn on it too) and
// the sum's on the right, from zero.
struct TrendScales {
  PlotScale weight;
  PlotScale sum;
};

// The scales for what is in view over [fromMs, toMs): the weight's from the columns'
// weights and the Доза levels that reach into the view, the sum's from the columns' sums;
// 0 to 10 and 0 to 100 when nothing is in view. At most `intervals` steps each, laid from
// row `top` to row `bottom`.
TrendScales ScalesInView(const std::vector<TrendColumn>& columns,
                         const std::vector<DoseLevel>& doses, std::int64_t fromMs,
                         std::int64_t toMs, int intervals, double top, double bottom);

}  // namespace ormik

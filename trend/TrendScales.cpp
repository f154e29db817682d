/*
 * Gathers the lowest and highest weight and sum from the columns, widens the weight's range by the
 * dose levels that overlap the view, and turns both ranges into rounded axes on the same pixel
 * rows.
 */
#include "TrendScales.h"

#include <algorithm>
#include <cmath>

namespace ormik {

namespace {

// The values seen: [low, high], empty (low > high) before the first.
struct Seen {
  // Opposite infinities let the first Add set both ends, and let any() tell an empty range by its
  // low.
  double low = INFINITY;
  double high = -INFINITY;
  void Add(double value) {
    low = std::min(low, value);
    high = std::max(high, value);
  }
  bool any() const { return std::isfinite(low); }
};

}  // namespace

TrendScales ScalesInView(const std::vector<TrendColumn>& columns,
                         const std::vector<DoseLevel>& doses, std::int64_t fromMs,
                         std::int64_t toMs, int intervals, double top, double bottom) {
  Seen weight;
  Seen sum;
  for (const TrendColumn& c : columns) {
    if (c.hasWeight) {
      weight.Add(c.min);
      weight.Add(c.max);
    }
    if (c.hasSum) sum.Add(c.sum);
  }
  for (const DoseLevel& d : doses) {
    // Touching the view is not enough: a level that ends exactly at `fromMs` is left out.
    if (d.toMs <= fromMs || d.fromMs >= toMs) continue;
    weight.Add(d.kg);
  }
  TrendScales scales;
  scales.weight.axis = weight.any() ? RoundValueAxis(weight.low, weight.high, intervals, false)
                                    : RoundValueAxis(0.0, 10.0, intervals, false);
  scales.sum.axis = sum.any() ? RoundValueAxis(sum.low, sum.high, intervals, true)
                              : RoundValueAxis(0.0, 100.0, intervals, true);
  scales.weight.top = scales.sum.top = top;
  scales.weight.bottom = scales.sum.bottom = bottom;
  return scales;
}

}  // namespace ormik

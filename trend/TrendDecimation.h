#pragma once

#include <cstdint>
#include <vector>

#include "TrendSample.h"

namespace ormik {

// What one pixel column of the trend shows.
struct TrendColumn {
  bool hasWeight = false;  // a weight lies in the column
  double min = 0.0;
  double max = 0.0;
  double first = 0.0;  // the column's first and last weight, for the joining lines
  double last = 0.0;
  // The column's first weight continues, without a gap, the last weight of the nearest
  // column to its left that has one, so a line joins them.
  bool joinsPrevious = false;
  bool hasSum = false;
  double sum = 0.0;       // the last sum in the column
  bool dosing = false;    // dosing at some moment of the column
  bool linkDown = false;  // the link was down at some moment of the column
};

// Reduces the samples (in time order) of [fromMs, toMs) to `columns` columns, each at most
// one minimum-maximum pair. Samples more than kTrendGapMs apart, or separated by a
// link-down sample, are never joined. A dosing second marks every column it lasts into (up
// to the next sample, when that follows without a gap).
std::vector<TrendColumn> DecimateTrend(const std::vector<TrendSample>& samples, std::int64_t fromMs,
                                       std::int64_t toMs, int columns);

}  // namespace ormik

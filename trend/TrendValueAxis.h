#pragma once

#include <vector>

namespace ormik {

// A value axis on round numbers: it runs from `low` to `high`, both whole multiples of
// `step`, and `step` is 1, 2 or 5 times a power of ten.
struct ValueAxis {
  double low = 0.0;
  double high = 1.0;
  double step = 1.0;
  int decimals = 0;           // digits after the comma that the labels need
  std::vector<double> ticks;  // low, low + step, ..., high
};

// The axis over the values [low, high] with at most `maxIntervals` steps. A little room is
// left above and below the values, never across zero; `fromZero` makes the axis start at
// zero (or below, for negative values). A dip below zero of up to 1 % of the range (a
// scale's noise when empty) does not take the axis below zero. An empty range (high <= low)
// gets a step of room.
ValueAxis RoundValueAxis(double low, double high, int maxIntervals, bool fromZero);

}  // namespace ormik

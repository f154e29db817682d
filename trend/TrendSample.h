#pragma once

#include <cstdint>

namespace ormik {

// One second of the scale's weight, as the journal keeps it for the trend.
struct TrendSample {
  std::int64_t utcMs = 0;  // the start of the second, UTC milliseconds
  double min = 0.0;
  double max = 0.0;
  double last = 0.0;
  double sum = 0.0;       // the last sum read up to the end of the second
  bool hasSum = false;    // no sum has been read yet
  bool dosing = false;    // dosing at any moment of the second
  bool linkUp = true;     // false: the link failed in this second; the weight is not drawn
  bool hasWeight = true;  // false: a marker of a second without a weight (link down)
  // The places after the comma of the latest weight reply; -1 when not known (the file
  // does not keep it: a second read back from it shows the places last known).
  int decimals = -1;
};

// Where finished seconds go. Called on the console's thread: must return at once.
class TrendSampleSink {
 public:
  virtual ~TrendSampleSink() = default;
  virtual void Store(const TrendSample& sample) = 0;
};

// Samples further apart than this are not joined: the time between them is a gap.
constexpr std::int64_t kTrendGapMs = 2000;

}  // namespace ormik

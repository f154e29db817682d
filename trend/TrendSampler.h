#pragma once

#include <optional>

#include "ConsoleEvents.h"
#include "TrendSample.h"
#include "WallClock.h"

namespace ormik {

// Turns the weights and sums the console reads (ten a second) into one sample a second:
// minimum, maximum and last weight, the last sum, whether dosing was on. A second in which
// the link failed (alarm 8 or 9) is stored as a link-down marker, so the trend shows a
// gap there; a second with no weight at all is simply missing, which the trend also shows
// as a gap. Pure: the time comes from a wall clock, the samples go to a sink.
class TrendSampler : public ConsoleEvents {
 public:
  TrendSampler(TrendSampleSink& sink, WallClock& clock);

  void Report(const ConsoleEvent& event) override;
  // Closes the current second once it is over, even when no weight comes (call it at
  // least once a second, e.g. from a timer).
  void Poll();

 private:
  static std::int64_t SecondOf(std::int64_t utcMs);
  // Stores the open second if `now` lies past it.
  void CloseBefore(std::int64_t second);
  void Open(std::int64_t second);

  TrendSampleSink& sink_;
  WallClock& clock_;
  std::optional<TrendSample> open_;
  double lastSum_ = 0.0;
  bool hasSum_ = false;
  bool dosing_ = false;
  bool linkDown_ = false;
  int decimals_ = -1;  // of the latest weight reply
};

}  // namespace ormik

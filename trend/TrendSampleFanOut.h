#pragma once

#include <vector>

#include "TrendSample.h"

namespace ormik {

// Hands every finished second to each sink in turn (the journal's writer, the live trend).
class TrendSampleFanOut : public TrendSampleSink {
 public:
  void Add(TrendSampleSink& sink) { sinks_.push_back(&sink); }
  void Store(const TrendSample& sample) override {
    for (TrendSampleSink* sink : sinks_) sink->Store(sample);
  }

 private:
  std::vector<TrendSampleSink*> sinks_;
};

}  // namespace ormik

#pragma once

#include <cstdint>

#include "ScaleState.h"

namespace ormik {

// When to publish the state: at once for any change but the weight, and for the weight
// alone at most once per `minGapMs` (the last weight of a quiet spell is not lost: it
// goes out when the gap has passed).
class StateThrottle {
 public:
  static constexpr std::int64_t kWeightGapMs = 500;
  explicit StateThrottle(std::int64_t minGapMs = kWeightGapMs) : minGapMs_(minGapMs) {}

  // True when the state should be published now.
  bool Changed(StateChange change, std::int64_t nowMs);
  // True when a held-back weight is due now.
  bool Due(std::int64_t nowMs);
  // Milliseconds until a held-back weight is due (0: now), or -1 when none is held back.
  std::int64_t DueInMs(std::int64_t nowMs) const;
  // The state was published (also at connect, whatever changed).
  void Published(std::int64_t nowMs);

 private:
  std::int64_t minGapMs_;
  std::int64_t lastMs_ = 0;
  bool published_ = false;
  bool pending_ = false;
};

}  // namespace ormik

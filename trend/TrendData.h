#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TrendSample.h"

namespace ormik {

// An alarm episode on the trend: a red band from its beginning to its end.
struct TrendAlarm {
  std::int64_t beginMs = 0;
  std::int64_t endMs = 0;  // for an open episode, the latest moment it was known to stand
  bool open = false;
  int code = 0;
  std::string text;
};

// A finished batch: a marker at the moment the sum grew.
struct TrendBatch {
  std::int64_t atMs = 0;
  double netKg = 0.0;
  bool hasDose = false;  // the Доза shown when the batch was finished
  double doseKg = 0.0;
};

// What the trend draws: the seconds, the alarm episodes and the batches, each in time
// order, kept for a bounded time.
struct TrendData {
  std::vector<TrendSample> samples;
  std::vector<TrendAlarm> alarms;
  std::vector<TrendBatch> batches;

  // Appends a second; one at or before the last is ignored (the clock went back).
  void AddSample(const TrendSample& sample);
  // An episode begins, or one that began is ended (matched by its begin time).
  void BeginAlarm(const TrendAlarm& alarm);
  void EndAlarm(const TrendAlarm& alarm);
  void AddBatch(const TrendBatch& batch);
  // Forgets everything that ended before `utcMs`.
  void DropBefore(std::int64_t utcMs);
};

}  // namespace ormik

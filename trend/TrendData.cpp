#include "TrendData.h"

#include <algorithm>

namespace ormik {

void TrendData::AddSample(const TrendSample& sample) {
  if (!samples.empty() && sample.utcMs <= samples.back().utcMs) return;
  samples.push_back(sample);
}

void TrendData::BeginAlarm(const TrendAlarm& alarm) {
  for (const TrendAlarm& a : alarms) {
    if (a.beginMs == alarm.beginMs) return;
  }
  TrendAlarm open = alarm;
  open.open = true;
  alarms.push_back(open);
}

void TrendData::EndAlarm(const TrendAlarm& alarm) {
  for (TrendAlarm& a : alarms) {
    if (a.beginMs == alarm.beginMs) {
      a = alarm;
      a.open = false;
      return;
    }
  }
  TrendAlarm ended = alarm;
  ended.open = false;
  alarms.push_back(ended);
  std::sort(alarms.begin(), alarms.end(),
            [](const TrendAlarm& x, const TrendAlarm& y) { return x.beginMs < y.beginMs; });
}

void TrendData::AddBatch(const TrendBatch& batch) {
  batches.push_back(batch);
}

void TrendData::DropBefore(std::int64_t utcMs) {
  const auto firstSample =
      std::lower_bound(samples.begin(), samples.end(), utcMs,
                       [](const TrendSample& s, std::int64_t t) { return s.utcMs < t; });
  samples.erase(samples.begin(), firstSample);
  alarms.erase(std::remove_if(alarms.begin(), alarms.end(),
                              [utcMs](const TrendAlarm& a) { return !a.open && a.endMs < utcMs; }),
               alarms.end());
  batches.erase(std::remove_if(batches.begin(), batches.end(),
                               [utcMs](const TrendBatch& b) { return b.atMs < utcMs; }),
                batches.end());
}

}  // namespace ormik

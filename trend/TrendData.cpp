/*
 * Collects samples, alarm episodes and batches and trims the old end of that history. Each
 * accepted record passes its time to Advance, which tracks the newest moment and, when a span is
 * set, calls DropBefore. Time is taken from the records, not the system clock, so nothing ages
 * while no records come.
 */
#include "TrendData.h"

#include <algorithm>

namespace ormik {

void TrendData::KeepOnly(std::int64_t spanMs) {
  keepMs_ = std::max<std::int64_t>(0, spanMs);
  if (hasNewest_ && keepMs_ > 0) DropBefore(newestMs_ - keepMs_);
}

void TrendData::Advance(std::int64_t utcMs) {
  if (hasNewest_ && utcMs <= newestMs_) return;
  newestMs_ = utcMs;
  if (!hasNewest_) trimmedAtMs_ = utcMs;
  hasNewest_ = true;
  // With a span of 600000 and the last trim at 1000000, nothing is dropped until the newest
  // reaches 1060000; then all before 460000 goes.
  if (keepMs_ == 0 || newestMs_ - trimmedAtMs_ < kTrimSlackMs) return;
  trimmedAtMs_ = newestMs_;
  DropBefore(newestMs_ - keepMs_);
}

void TrendData::AddSample(const TrendSample& sample) {
  if (!samples.empty() && sample.utcMs <= samples.back().utcMs) return;
  if (sample.decimals >= 0) weightPlaces = sample.decimals;
  samples.push_back(sample);
  Advance(sample.utcMs);
}

void TrendData::BeginAlarm(const TrendAlarm& alarm) {
  // A repeated begin time is ignored, so the episode already held keeps its end and state.
  for (const TrendAlarm& a : alarms) {
    if (a.beginMs == alarm.beginMs) return;
  }
  for (TrendAlarm& a : alarms) {
    if (a.open && a.beginMs < alarm.beginMs) a.open = false;
  }
  TrendAlarm open = alarm;
  open.open = true;
  alarms.push_back(open);
  Advance(alarm.beginMs);
}

void TrendData::EndAlarm(const TrendAlarm& alarm) {
  for (TrendAlarm& a : alarms) {
    if (a.beginMs == alarm.beginMs) {
      a = alarm;
      a.open = false;
      Advance(alarm.endMs);
      return;
    }
  }
  // No episode began at this time, so it is added whole and sorted into place.
  TrendAlarm ended = alarm;
  ended.open = false;
  alarms.push_back(ended);
  std::sort(alarms.begin(), alarms.end(),
            [](const TrendAlarm& x, const TrendAlarm& y) { return x.beginMs < y.beginMs; });
  Advance(alarm.endMs);
}

void TrendData::AddBatch(const TrendBatch& batch) {
  batches.push_back(batch);
  Advance(batch.atMs);
}

void TrendData::DropBefore(std::int64_t utcMs) {
  // The binary search relies on the rising times AddSample enforces.
  const auto firstSample =
      std::lower_bound(samples.begin(), samples.end(), utcMs,
                       [](const TrendSample& s, std::int64_t t) { return s.utcMs < t; });
  samples.erase(samples.begin(), firstSample);
  // An open episode is kept however old its beginning.
  alarms.erase(std::remove_if(alarms.begin(), alarms.end(),
                              [utcMs](const TrendAlarm& a) { return !a.open && a.endMs < utcMs; }),
               alarms.end());
  batches.erase(std::remove_if(batches.begin(), batches.end(),
                               [utcMs](const TrendBatch& b) { return b.atMs < utcMs; }),
                batches.end());
}

}  // namespace ormik

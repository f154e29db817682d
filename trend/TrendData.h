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
  int places = 3;  // the places its kilograms show (the record's)
};

// What the trend draws: the seconds, the alarm episodes and the batches, each in time
// order. With a bound set (KeepOnly), it holds no more than that span back from the newest
// moment it was given, however long the console runs.
struct TrendData {
  // How far beyond its span the data may reach before it is trimmed: trimming once a
  // minute, not every second, keeps the cost of moving the vector's tail negligible.
  static constexpr std::int64_t kTrimSlackMs = 60 * 1000;

  std::vector<TrendSample> samples;
  std::vector<TrendAlarm> alarms;
  std::vector<TrendBatch> batches;
  // The places after the comma of the latest weight read (three before any): every weight
  // and sum shows as many, the seconds read back from the file too.
  int weightPlaces = 3;

  // Holds at most `spanMs` (plus kTrimSlackMs) back from the newest moment given; 0: all.
  void KeepOnly(std::int64_t spanMs);
  std::int64_t keptSpanMs() const { return keepMs_; }

  // Appends a second; one at or before the last is ignored (the clock went back).
  void AddSample(const TrendSample& sample);
  // An episode begins, or one that began is ended (matched by its begin time). A new
  // episode means that an older one still open was cut short (the program stopped before
  // its end was recorded): that one is closed at the last moment it was known to stand.
  void BeginAlarm(const TrendAlarm& alarm);
  void EndAlarm(const TrendAlarm& alarm);
  void AddBatch(const TrendBatch& batch);
  // Forgets everything that ended before `utcMs`.
  void DropBefore(std::int64_t utcMs);

 private:
  // Notes the newest moment seen and trims what lies beyond the bound.
  void Advance(std::int64_t utcMs);

  std::int64_t keepMs_ = 0;
  std::int64_t newestMs_ = 0;
  std::int64_t trimmedAtMs_ = 0;
  bool hasNewest_ = false;
};

}  // namespace ormik

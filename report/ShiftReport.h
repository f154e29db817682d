#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "JournalRecord.h"

namespace ormik {

// The batches of one Доза setting (or of all of them, in the total line).
struct BatchGroup {
  std::string dose;      // the Доза shown when the batches were made ("" for the total)
  bool hasDose = false;  // the Доза was a number, so deviations are known
  double doseKg = 0.0;
  std::int64_t count = 0;
  double totalKg = 0.0;
  double meanKg = 0.0;
  double minKg = 0.0;
  double maxKg = 0.0;
  // Mean of (net - Доза) over the batches with a known Доза, in kg and in % of the Доза.
  double meanDeviationKg = 0.0;
  double meanDeviationPercent = 0.0;
  std::int64_t deviationCount = 0;  // batches the deviation is taken over
};

// The alarm episodes of one code in the period.
struct AlarmGroup {
  int code = 0;
  std::string text;
  std::int64_t episodes = 0;
  double durationS = 0.0;       // within the period only
  std::int64_t unfinished = 0;  // episodes without a recorded end, counted up to the period's end
};

struct ActionLine {
  WallTime at;
  std::string kind;  // command, param_write, refused, alarm_ack
  std::string text;  // what was done, in words
};

// A stretch of the period the journal has nothing of: the console was not running.
struct DataGap {
  std::int64_t fromMs = 0;
  std::int64_t toMs = 0;
};

struct ShiftReport {
  std::int64_t fromMs = 0;
  std::int64_t toMs = 0;
  // Where the console did not run, within the period up to `nowMs`; none when it ran
  // throughout. ranInPeriod is false when it did not run at all.
  std::vector<DataGap> gaps;
  bool ranInPeriod = false;
  // The logins that worked the console in the period (the program's user of each run
  // and whoever acted), in the order first seen.
  std::vector<std::string> operators;
  std::vector<BatchGroup> doses;  // one per Доза, in the order first used
  BatchGroup total;
  std::vector<AlarmGroup> alarms;  // by code
  double alarmDurationS = 0.0;
  std::int64_t alarmEpisodes = 0;
  std::vector<ActionLine> actions;  // in time order
};

// Sums up the records of [fromMs, toMs) for the shift report. `records` holds the period's
// batches and operator actions and every alarm and alarm_begin record that may touch it
// (an episode is recorded when it ends, which can be after the period), the program_start,
// program_stop and unclean_stop records after them and the last program_start or
// program_stop before the period (whether the console was running when it began);
// records of other kinds and times are ignored. An
// episode is counted in the period it overlaps, with only its part inside the period. One
// begun and never recorded as ended lasted until the program's next start (the program
// stopped uncleanly meanwhile) or, when there is none, still stands at `nowMs`.
ShiftReport BuildShiftReport(const std::vector<JournalRecord>& records, std::int64_t fromMs,
                             std::int64_t toMs, std::int64_t nowMs);

}  // namespace ormik

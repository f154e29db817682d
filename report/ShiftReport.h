#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AlarmEpisodes.h"
#include "JournalFormat.h"
#include "JournalRecord.h"
#include "PaperLines.h"
#include "PaperSoftware.h"

namespace ormik {

// The batches of one Доза setting (or of all of them, in the total line).
struct BatchGroup {
  std::string dose;      // the Доза shown when the batches were made ("" for the total)
  bool hasDose = false;  // the Доза was a number, so deviations are known
  double doseKg = 0.0;
  std::int64_t count = 0;  // batches seen whole: the statistics are theirs
  double totalKg = 0.0;    // all the kilograms, flagged batches included
  double meanKg = 0.0;
  double minKg = 0.0;
  double maxKg = 0.0;
  // Mean of (net - Доза) over the batches with a known Доза, in kg and in % of the Доза.
  double meanDeviationKg = 0.0;
  double meanDeviationPercent = 0.0;
  std::int64_t deviationCount = 0;  // batches the deviation is taken over
  // Flagged batch records ("после перерыва", "не наблюдалась"): growth that may be several
  // batches, in totalKg only, kept out of count, mean, min, max and deviation.
  std::int64_t afterGapCount = 0;
  double afterGapKg = 0.0;
  std::int64_t unobservedCount = 0;
  double unobservedKg = 0.0;
  // The places its kilograms show: the most among its batches (KgPlaces), three without
  // batches.
  int kgPlaces = kDefaultKgPlaces;
};

// The alarm episodes of one code in the period.
struct AlarmGroup {
  int code = 0;
  std::string text;
  std::int64_t episodes = 0;
  double durationS = 0.0;       // within the period only
  std::int64_t unfinished = 0;  // episodes without a recorded end, counted up to the period's end
};

// How far around a period an episode's records are looked for: an episode is recorded when
// it ends, which may be long after it began.
inline constexpr std::int64_t kEpisodeReachMs = 7LL * 24 * 3600 * 1000;

// The episodes' time within [fromMs, toMs), by code in code order: an episode counts in the
// period it overlaps, with only its part inside the period; one never ended lasted until
// the program's next start (it was cut short) or, when there is none, stands at `nowMs`.
std::vector<AlarmGroup> SumAlarmEpisodes(const std::vector<AlarmEpisode>& episodes,
                                         std::int64_t fromMs, std::int64_t toMs,
                                         std::int64_t nowMs);

struct ActionLine {
  WallTime at;
  std::string kind;  // command, param_write, refused, port_switch, alarm_ack
  std::string text;  // what was done, in words
  std::string who;   // "Иванов Пётр (ivanov)", the login alone, or empty in older records
};

// A stretch of the period in which the console did not run. Stretches shorter than this
// (a port switch, a quick restart) are not listed: they hide nothing a shift master needs.
constexpr std::int64_t kShortestListedGapMs = 60 * 1000;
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
  // Who worked the console in the period (the user of each run, the run that was on when
  // the period began included, and whoever acted), as WhoText gives them, first seen first.
  std::vector<std::string> operators;
  std::vector<BatchGroup> doses;  // one per Доза, in the order first used
  BatchGroup total;
  std::vector<AlarmGroup> alarms;  // by code
  double alarmDurationS = 0.0;
  std::int64_t alarmEpisodes = 0;
  std::vector<ActionLine> actions;  // in time order
  ReportSeal seal;
  PaperSoftware software;  // of the period's records
};

// Sums up the records of [fromMs, toMs) for the shift report. `records`, in sequence order,
// hold the period's batches and operator actions (ReportPeriodKinds) and the episode
// records (EpisodeKinds) that may touch it: an episode is recorded when it ends, which can
// be after the period, so these are read from a week before the period to a week after it;
// with them the runs' ends (RunEndKinds) over the same weeks and the last program_start or
// program_stop before the period (whether the console ran when it began). Records of other
// kinds and times are ignored. An episode counts in the period it
// overlaps, with only its part inside the period; one never ended lasted until the
// program's next start (it was cut short) or, when there is none, still stands at `nowMs`.
// Linear in the records.
ShiftReport BuildShiftReport(const std::vector<JournalRecord>& records, std::int64_t fromMs,
                             std::int64_t toMs, std::int64_t nowMs);

}  // namespace ormik

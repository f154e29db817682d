/*
 * Sums a period's journal records into the figures of a shift report. BuildShiftReport walks the
 * records once, collecting batches, operators and actions, then gives the whole list to FindGaps
 * and to the alarm pairing, which also need records from outside the period. Each batch goes
 * through two BatchSums, its dose's and the total's, and Finish turns the sums into means once all
 * records are in. The seal and the software are left at their defaults here.
 */
#include "ShiftReport.h"

#include <algorithm>
#include <map>
#include <optional>

#include "AlarmEpisodes.h"
#include "JournalKinds.h"
#include "JournalTime.h"
#include "RecordText.h"

namespace ormik {

namespace {

// Running sums of one group of batches.
struct BatchSums {
  BatchGroup group;
  double deviationSum = 0.0;
  double deviationPercentSum = 0.0;
  // Empty until the first batch arrives, so that Finish can tell "no batches" from batches shown
  // with zero places.
  std::optional<int> kgPlaces;

  // The flags are tested in order and each returns early, so a batch carrying both counts as
  // unobserved only and its kilograms enter the total once.
  void Add(const JournalRecord& batch, double net, std::optional<double> doseKg) {
    BatchGroup& g = group;
    kgPlaces = std::max(kgPlaces.value_or(0), KgPlaces(batch));
    // The growth of several batches, or of some unseen: kilograms, not a batch to average.
    if (batch.Flag("unobserved")) {
      ++g.unobservedCount;
      g.unobservedKg += net;
      g.totalKg += net;
      return;
    }
    if (batch.Flag("after_gap")) {
      ++g.afterGapCount;
      g.afterGapKg += net;
      g.totalKg += net;
      return;
    }
    // The first counted batch sets both bounds; compared with the initial 0.0, the minimum would
    // never leave zero.
    g.minKg = g.count == 0 ? net : std::min(g.minKg, net);
    g.maxKg = g.count == 0 ? net : std::max(g.maxKg, net);
    ++g.count;
    g.totalKg += net;
    // A dose of zero would divide by zero below, so such batches stay out of the deviation. For a
    // dose of 50 kg and a net of 50.5 kg the sums grow by 0.5 kg and 1 %.
    if (doseKg && *doseKg > 0.0) {
      ++g.deviationCount;
      deviationSum += net - *doseKg;
      deviationPercentSum += (net - *doseKg) / *doseKg * 100.0;
    }
  }
  BatchGroup Finish() const {
    BatchGroup g = group;
    g.kgPlaces = kgPlaces.value_or(kDefaultKgPlaces);
    if (g.count > 0) {
      // The total includes the flagged kilograms, which have to come out before dividing: 130 kg
      // in all with 30 kg after a gap and two counted batches gives a mean of 50 kg.
      g.meanKg = (g.totalKg - g.afterGapKg - g.unobservedKg) / static_cast<double>(g.count);
    }
    if (g.deviationCount > 0) {
      g.meanDeviationKg = deviationSum / static_cast<double>(g.deviationCount);
      g.meanDeviationPercent = deviationPercentSum / static_cast<double>(g.deviationCount);
    }
    return g;
  }
};

// Where the console ran: program_start begins a run, program_stop ends it, unclean_stop
// (written at the next start) ends the previous run at its last record. The rest of the
// period, up to `nowMs`, is a gap.
void FindGaps(const std::vector<JournalRecord>& records, ShiftReport& report, std::int64_t nowMs) {
  // Runs are reduced to moments at which the running state changes, then the period is walked from
  // change to change.
  std::vector<std::pair<std::int64_t, bool>> changes;  // (moment, running after it)
  for (const JournalRecord& r : records) {
    if (r.kind == kind::kProgramStart) {
      changes.emplace_back(r.at.utcMs, true);
    } else if (r.kind == kind::kProgramStop) {
      changes.emplace_back(r.at.utcMs, false);
    } else if (r.kind == kind::kUncleanStop) {
      // The record itself is written at the next start, so its own time would hide the gap; it is
      // used only when "last_at" cannot be read.
      const std::optional<WallTime> last = ParseLocalIsoText(r.Text("last_at"));
      changes.emplace_back(last ? last->utcMs : r.at.utcMs, false);
    }
  }
  // A stop sorts before a start at the same moment.
  std::stable_sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) {
    // In the other order a stop and a start sharing a millisecond would leave the state at "not
    // running", and the new run would be listed as a gap.
    return a.first != b.first ? a.first < b.first : !a.second && b.second;
  });
  // Time after `nowMs` has not happened yet and must not count as a gap. The inner max keeps the
  // end from falling before the period's start.
  const std::int64_t end = std::min(report.toMs, std::max(report.fromMs, nowMs));
  bool running = false;
  std::int64_t at = report.fromMs;
  // Accounts for the time from `at` to `until` under the current state and moves `at` on.
  // Neighbouring stretches without a run are joined, so two stops in a row still make one gap.
  const auto stretch = [&](std::int64_t until) {
    until = std::min(until, end);
    if (until <= at) return;
    if (running) {
      report.ranInPeriod = true;
    } else if (!report.gaps.empty() && report.gaps.back().toMs == at) {
      report.gaps.back().toMs = until;
    } else {
      report.gaps.push_back({at, until});
    }
    at = until;
  };
  for (const auto& [moment, runningAfter] : changes) {
    // Changes before the period only set the state it begins with. For a period from 08:00, a
    // start at 07:00, a stop at 10:00 and a start at 10:05 give one gap, 10:00 to 10:05.
    if (moment > at) stretch(moment);
    running = runningAfter;
  }
  stretch(end);
  // Short gaps are dropped only after joining, so pieces that touch are measured together; a gap
  // of exactly 60 seconds stays.
  report.gaps.erase(std::remove_if(report.gaps.begin(), report.gaps.end(),
                                   [](const DataGap& gap) {
                                     return gap.toMs - gap.fromMs < kShortestListedGapMs;
                                   }),
                    report.gaps.end());
}

// Who a record names: the full name and login, or the login alone in records made before
// full names were kept.
std::string OperatorOf(const JournalRecord& r) {
  const std::string who = WhoText(r);
  return who.empty() ? r.Text("user") : who;
}

void AddOperator(std::vector<std::string>& operators, const std::string& who) {
  if (who.empty()) return;
  if (std::find(operators.begin(), operators.end(), who) == operators.end()) {
    operators.push_back(who);
  }
}

}  // namespace

std::vector<AlarmGroup> SumAlarmEpisodes(const std::vector<AlarmEpisode>& episodes,
                                         std::int64_t fromMs, std::int64_t toMs,
                                         std::int64_t nowMs) {
  // The part of [begin, end) inside the period, in seconds.
  const auto overlapS = [&](std::int64_t begin, std::int64_t end) {
    const std::int64_t from = std::max(begin, fromMs);
    const std::int64_t to = std::min(end, toMs);
    return to > from ? static_cast<double>(to - from) / 1000.0 : 0.0;
  };
  // Keyed by code, so that the groups come out in code order without a sort.
  std::map<int, AlarmGroup> alarms;
  for (const AlarmEpisode& e : episodes) {
    const std::int64_t begin = e.begin.utcMs;
    // Standing: it lasts until the report is made.
    const std::int64_t end = e.end ? e.end->utcMs : nowMs;
    // The bounds differ on purpose of counting: an episode of no length right at `fromMs` still
    // counts, with zero duration, while one beginning at `toMs` is outside the period.
    if (end < fromMs || begin >= toMs) continue;
    AlarmGroup& g = alarms[static_cast<int>(e.code)];
    g.code = static_cast<int>(e.code);
    if (g.text.empty()) g.text = e.text;
    ++g.episodes;
    if (e.state != EpisodeState::Ended) ++g.unfinished;
    g.durationS += overlapS(begin, end);
  }
  std::vector<AlarmGroup> groups;
  groups.reserve(alarms.size());
  for (const auto& [code, group] : alarms) groups.push_back(group);
  return groups;
}

ShiftReport BuildShiftReport(const std::vector<JournalRecord>& records, std::int64_t fromMs,
                             std::int64_t toMs, std::int64_t nowMs) {
  ShiftReport report;
  report.fromMs = fromMs;
  report.toMs = toMs;
  const auto inPeriod = [&](std::int64_t ms) { return ms >= fromMs && ms < toMs; };

  std::vector<BatchSums> doses;
  BatchSums total;
  // The run that was on when the period began: its user worked the period too.
  const JournalRecord* runBefore = nullptr;
  std::vector<std::string> operators;
  for (const JournalRecord& r : records) {
    const bool runChange = r.kind == kind::kProgramStart || r.kind == kind::kProgramStop;
    // Records come in sequence order, so the last one assigned is the latest change before the
    // period. The pointer is into `records`, which does not change during the call.
    if (runChange && r.at.utcMs < fromMs) runBefore = &r;
    if (!inPeriod(r.at.utcMs)) continue;
    if (r.kind == kind::kProgramStart || r.Find("user") != nullptr) {
      AddOperator(operators, OperatorOf(r));
    }
    if (r.kind == kind::kBatch) {
      const double net = r.Number("net_kg").value_or(0.0);
      const std::optional<double> doseKg = r.Number("dose_kg");
      const std::string dose = r.Text("dose");
      auto it = std::find_if(doses.begin(), doses.end(),
                             [&](const BatchSums& s) { return s.group.dose == dose; });
      if (it == doses.end()) {
        BatchSums sums;
        sums.group.dose = dose;
        sums.group.hasDose = doseKg.has_value();
        sums.group.doseKg = doseKg.value_or(0.0);
        doses.push_back(sums);
        // Taken anew because push_back may have moved the vector's storage.
        it = doses.end() - 1;
      }
      it->Add(r, net, doseKg);
      // The total gets each batch with its own dose, so its mean deviation is taken batch by batch
      // and is meaningful across different doses.
      total.Add(r, net, doseKg);
    } else if (const KindMeaning* meaning = MeaningOf(r.kind);
               meaning != nullptr && meaning->operatorAction) {
      report.actions.push_back({r.at, r.kind, RecordText(r), WhoText(r)});
    }
  }
  // If the last change was a stop, nobody was at the console when the period began. Otherwise that
  // run's user goes first, which is why the others were gathered in a separate list.
  if (runBefore != nullptr && runBefore->kind == kind::kProgramStart) {
    AddOperator(report.operators, OperatorOf(*runBefore));
  }
  for (const std::string& who : operators) AddOperator(report.operators, who);
  FindGaps(records, report, nowMs);
  for (const BatchSums& s : doses) report.doses.push_back(s.Finish());
  report.total = total.Finish();
  // All the records are passed, not just the period's, since an episode may begin or be recorded
  // outside it.
  report.alarms = SumAlarmEpisodes(PairAlarmEpisodes(records), fromMs, toMs, nowMs);
  for (const AlarmGroup& group : report.alarms) {
    // Durations are added across codes, so two alarms standing together for 10 s make 20 s here.
    report.alarmDurationS += group.durationS;
    report.alarmEpisodes += group.episodes;
  }
  // Sequence order need not be time order; the stable sort keeps it for actions of the same
  // moment.
  std::stable_sort(
      report.actions.begin(), report.actions.end(),
      [](const ActionLine& a, const ActionLine& b) { return a.at.utcMs < b.at.utcMs; });
  return report;
}

}  // namespace ormik

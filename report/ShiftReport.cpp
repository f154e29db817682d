#include "ShiftReport.h"

#include <algorithm>
#include <map>
#include <optional>

#include "AlarmEpisodes.h"
#include "JournalKinds.h"
#include "RecordText.h"

namespace ormik {

namespace {

// Running sums of one group of batches.
struct BatchSums {
  BatchGroup group;
  double deviationSum = 0.0;
  double deviationPercentSum = 0.0;

  void Add(const JournalRecord& batch, double net, std::optional<double> doseKg) {
    BatchGroup& g = group;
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
    g.minKg = g.count == 0 ? net : std::min(g.minKg, net);
    g.maxKg = g.count == 0 ? net : std::max(g.maxKg, net);
    ++g.count;
    g.totalKg += net;
    if (doseKg && *doseKg > 0.0) {
      ++g.deviationCount;
      deviationSum += net - *doseKg;
      deviationPercentSum += (net - *doseKg) / *doseKg * 100.0;
    }
  }
  BatchGroup Finish() const {
    BatchGroup g = group;
    if (g.count > 0) {
      g.meanKg = (g.totalKg - g.afterGapKg - g.unobservedKg) / static_cast<double>(g.count);
    }
    if (g.deviationCount > 0) {
      g.meanDeviationKg = deviationSum / static_cast<double>(g.deviationCount);
      g.meanDeviationPercent = deviationPercentSum / static_cast<double>(g.deviationCount);
    }
    return g;
  }
};

}  // namespace

ShiftReport BuildShiftReport(const std::vector<JournalRecord>& records, std::int64_t fromMs,
                             std::int64_t toMs, std::int64_t nowMs) {
  ShiftReport report;
  report.fromMs = fromMs;
  report.toMs = toMs;
  const auto inPeriod = [&](std::int64_t ms) { return ms >= fromMs && ms < toMs; };
  // The part of [begin, end) inside the period, in seconds.
  const auto overlapS = [&](std::int64_t begin, std::int64_t end) {
    const std::int64_t from = std::max(begin, fromMs);
    const std::int64_t to = std::min(end, toMs);
    return to > from ? static_cast<double>(to - from) / 1000.0 : 0.0;
  };

  std::vector<BatchSums> doses;
  BatchSums total;
  std::map<int, AlarmGroup> alarms;
  for (const AlarmEpisode& e : PairAlarmEpisodes(records)) {
    const std::int64_t begin = e.begin.utcMs;
    // Standing: it lasts until the report is made.
    const std::int64_t end = e.end ? e.end->utcMs : nowMs;
    if (end < fromMs || begin >= toMs) continue;
    AlarmGroup& g = alarms[static_cast<int>(e.code)];
    g.code = static_cast<int>(e.code);
    if (g.text.empty()) g.text = e.text;
    ++g.episodes;
    if (e.state != EpisodeState::Ended) ++g.unfinished;
    g.durationS += overlapS(begin, end);
  }
  for (const JournalRecord& r : records) {
    if (!inPeriod(r.at.utcMs)) continue;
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
        it = doses.end() - 1;
      }
      it->Add(r, net, doseKg);
      total.Add(r, net, doseKg);
    } else if (const KindMeaning* meaning = MeaningOf(r.kind);
               meaning != nullptr && meaning->operatorAction) {
      report.actions.push_back({r.at, r.kind, RecordText(r), WhoText(r)});
    }
  }
  for (const BatchSums& s : doses) report.doses.push_back(s.Finish());
  report.total = total.Finish();
  for (const auto& [code, group] : alarms) {
    report.alarms.push_back(group);
    report.alarmDurationS += group.durationS;
    report.alarmEpisodes += group.episodes;
  }
  std::stable_sort(
      report.actions.begin(), report.actions.end(),
      [](const ActionLine& a, const ActionLine& b) { return a.at.utcMs < b.at.utcMs; });
  return report;
}

}  // namespace ormik

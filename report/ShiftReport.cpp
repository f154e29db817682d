#include "ShiftReport.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

#include "ReportTime.h"

namespace ormik {

namespace {

std::optional<double> Number(const JournalRecord& r, const char* key) {
  const JournalValue* v = r.Find(key);
  if (!v) return std::nullopt;
  if (const auto* d = std::get_if<double>(v)) return *d;
  if (const auto* i = std::get_if<std::int64_t>(v)) return static_cast<double>(*i);
  return std::nullopt;
}

std::string Text(const JournalRecord& r, const char* key) {
  const JournalValue* v = r.Find(key);
  if (!v) return {};
  if (const auto* s = std::get_if<std::string>(v)) return *s;
  return {};
}

std::optional<std::int64_t> TimeField(const JournalRecord& r, const char* key) {
  const auto at = ParseLocalIsoText(Text(r, key));
  if (!at) return std::nullopt;
  return at->utcMs;
}

// Running sums of one group of batches.
struct BatchSums {
  BatchGroup group;
  double deviationSum = 0.0;
  double deviationPercentSum = 0.0;

  void Add(double net, std::optional<double> doseKg) {
    BatchGroup& g = group;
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
    if (g.count > 0) g.meanKg = g.totalKg / static_cast<double>(g.count);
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
  std::vector<std::pair<std::int64_t, bool>> changes;  // (moment, running after it)
  for (const JournalRecord& r : records) {
    if (r.kind == "program_start") {
      changes.emplace_back(r.at.utcMs, true);
    } else if (r.kind == "program_stop") {
      changes.emplace_back(r.at.utcMs, false);
    } else if (r.kind == "unclean_stop") {
      changes.emplace_back(TimeField(r, "last_at").value_or(r.at.utcMs), false);
    }
  }
  // A stop sorts before a start at the same moment.
  std::stable_sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : !a.second && b.second;
  });
  const std::int64_t end = std::min(report.toMs, std::max(report.fromMs, nowMs));
  bool running = false;
  std::int64_t at = report.fromMs;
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
    if (moment > at) stretch(moment);
    running = runningAfter;
  }
  stretch(end);
}

void AddOperator(ShiftReport& report, const std::string& login) {
  if (login.empty()) return;
  if (std::find(report.operators.begin(), report.operators.end(), login) ==
      report.operators.end()) {
    report.operators.push_back(login);
  }
}

std::string ActionText(const JournalRecord& r) {
  if (r.kind == "alarm_ack") {
    const auto code = static_cast<int>(Number(r, "code").value_or(0));
    return "Авария " + std::to_string(code) + " квитирована (" + Text(r, "user") + ")";
  }
  if (r.kind == "command") return "Команда «" + Text(r, "name") + "»";
  if (r.kind == "param_write") {
    std::string field = Text(r, "field");
    field.erase(0, field.find_first_not_of(' '));
    return Text(r, "name") + ": " + Text(r, "before") + " → " + field;
  }
  return "«" + Text(r, "name") + "» не выполнено: идёт дозирование";
}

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
  // Begin times of episodes whose end is recorded, to tell the unfinished ones.
  std::vector<std::pair<int, std::int64_t>> ended;
  for (const JournalRecord& r : records) {
    if (r.kind == "alarm") {
      const int code = static_cast<int>(Number(r, "code").value_or(0));
      const std::int64_t end = TimeField(r, "end").value_or(r.at.utcMs);
      std::int64_t begin = TimeField(r, "begin").value_or(end);
      if (const auto d = Number(r, "duration_s"))
        begin = end - static_cast<std::int64_t>(*d * 1000);
      ended.emplace_back(code, begin);
      if (end < fromMs || begin >= toMs) continue;
      AlarmGroup& g = alarms[code];
      g.code = code;
      if (g.text.empty()) g.text = Text(r, "text");
      ++g.episodes;
      g.durationS += overlapS(begin, end);
    }
  }
  for (const JournalRecord& r : records) {
    if (r.kind == "alarm_begin") {
      const int code = static_cast<int>(Number(r, "code").value_or(0));
      const std::int64_t begin = r.at.utcMs;
      // Its end, when recorded, was taken above; the begin record's time may differ from
      // the episode's own by the time between two clock reads.
      const bool hasEnd = std::any_of(ended.begin(), ended.end(), [&](const auto& e) {
        return e.first == code && std::llabs(e.second - begin) < 1000;
      });
      if (hasEnd || begin >= toMs) continue;
      std::int64_t end = nowMs;
      for (const JournalRecord& start : records) {
        if (start.kind == "program_start" && start.at.utcMs > begin) {
          end = std::min(end, start.at.utcMs);
        }
      }
      if (end < fromMs) continue;
      AlarmGroup& g = alarms[code];
      g.code = code;
      if (g.text.empty()) g.text = Text(r, "text");
      ++g.episodes;
      ++g.unfinished;
      g.durationS += overlapS(begin, end);
      continue;
    }
    if (r.kind == "program_start") {
      // The run that was on when the period began counts with its user.
      const bool before = r.at.utcMs < fromMs &&
                          std::none_of(records.begin(), records.end(), [&](const JournalRecord& o) {
                            return (o.kind == "program_start" || o.kind == "program_stop") &&
                                   o.at.utcMs > r.at.utcMs && o.at.utcMs <= fromMs;
                          });
      if (before || inPeriod(r.at.utcMs)) AddOperator(report, Text(r, "user"));
      continue;
    }
    if (!inPeriod(r.at.utcMs)) continue;
    if (!Text(r, "user").empty()) AddOperator(report, Text(r, "user"));
    if (r.kind == "batch") {
      const double net = Number(r, "net_kg").value_or(0.0);
      const std::optional<double> doseKg = Number(r, "dose_kg");
      const std::string dose = Text(r, "dose");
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
      it->Add(net, doseKg);
      total.Add(net, doseKg);
    } else if (r.kind == "command" || r.kind == "param_write" || r.kind == "refused" ||
               r.kind == "alarm_ack") {
      report.actions.push_back({r.at, r.kind, ActionText(r)});
    }
  }
  FindGaps(records, report, nowMs);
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

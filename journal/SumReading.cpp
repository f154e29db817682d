#include "SumReading.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "JournalKinds.h"

namespace ormik {
namespace {

// The same growth that makes the console read its values again.
constexpr double kBatchGrowthKg = 0.01;

JournalRecord Baseline(const WallTime& at, double sum, std::optional<double> before,
                       const char* reason) {
  JournalRecord record;
  record.at = at;
  record.kind = kind::kSumBaseline;
  JournalValue beforeValue;
  if (before) beforeValue = *before;
  record.fields = {
      {"sum_kg", sum}, {"sum_before_kg", beforeValue}, {"reason", std::string(reason)}};
  return record;
}

}  // namespace

double ToGrams(double kg) {
  return std::round(kg * 1000.0) / 1000.0;
}

std::vector<JournalRecord> MeasureSumReading(JournalRecord reading, std::optional<double> before) {
  reading.kind = kind::kBatch;
  const double sum = reading.Number("sum_after_kg").value_or(0.0);
  if (!before) return {Baseline(reading.at, sum, std::nullopt, "first")};
  if (sum - *before >= kBatchGrowthKg) {
    reading.Set("net_kg", ToGrams(sum - *before));
    reading.Set("sum_before_kg", *before);
    return {std::move(reading)};
  }
  if (sum >= *before) return {};
  std::vector<JournalRecord> records{Baseline(reading.at, sum, *before, "fall")};
  if (sum >= kBatchGrowthKg) {
    reading.Set("net_kg", sum);
    reading.Set("sum_before_kg", 0.0);
    if (!reading.Flag("unobserved")) reading.Set("after_gap", true);
    records.push_back(std::move(reading));
  }
  return records;
}

void SettleSumReadings(std::vector<JournalRecord>& records, std::optional<double> lastSum) {
  const auto unsettled = [](const JournalRecord& r) { return r.kind == kUnsettledReading; };
  if (std::none_of(records.begin(), records.end(), unsettled)) return;
  std::vector<JournalRecord> settled;
  settled.reserve(records.size() + 1);
  for (JournalRecord& record : records) {
    if (record.kind != kUnsettledReading) {
      settled.push_back(std::move(record));
      continue;
    }
    for (JournalRecord& made : MeasureSumReading(std::move(record), lastSum)) {
      settled.push_back(std::move(made));
    }
  }
  records = std::move(settled);
}

}  // namespace ormik

/*
 * Turns readings of a running sum into batch and baseline records by comparing each with the sum
 * before it. MeasureSumReading makes the decision and derives the weights; SettleSumReadings
 * applies it to the placeholders in a list and passes other records through in their order.
 * Neither keeps state, so the caller supplies the earlier sum.
 */
#include "SumReading.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "JournalKinds.h"
#include "ScaleVocabulary.h"

namespace ormik {
namespace {

constexpr int kGramPlaces = 3;

// An absent `before` leaves sum_before_kg as a default JournalValue, so the field is present in a
// "first" record too.
JournalRecord Baseline(const JournalRecord& reading, double sum, std::optional<double> before,
                       const char* reason) {
  JournalRecord record;
  record.at = reading.at;
  record.kind = kind::kSumBaseline;
  JournalValue beforeValue;
  if (before) beforeValue = *before;
  record.fields = {
      {"sum_kg", sum}, {"sum_before_kg", beforeValue}, {"reason", std::string(reason)}};
  if (const JournalValue* places = reading.Find("decimals")) {
    record.fields.push_back({"decimals", *places});
  }
  return record;
}

// The fewest places, from `least` up to grams, that hold `kg` as it is.
int PlacesHeld(double kg, int least) {
  for (int places = least; places < kGramPlaces; ++places) {
    // The tolerance grows with the weight, since binary error does too.
    if (std::abs(RoundedKg(kg, places) - kg) <= 1e-9 * std::max(1.0, std::abs(kg))) {
      return places;
    }
  }
  return std::max(least, kGramPlaces);
}

}  // namespace

double RoundedKg(double kg, int places) {
  double scale = 1.0;
  for (int i = 0; i < places; ++i) scale *= 10.0;
  return std::round(kg * scale) / scale;
}

double ToGrams(double kg) {
  return RoundedKg(kg, kGramPlaces);
}

std::vector<JournalRecord> MeasureSumReading(JournalRecord reading, std::optional<double> before) {
  reading.kind = kind::kBatch;
  const double sum = reading.Number("sum_after_kg").value_or(0.0);
  if (!before) return {Baseline(reading, sum, std::nullopt, "first")};
  // Growth below the threshold makes no record, just like an unchanged sum.
  if (sum - *before >= kBatchGrowthKg) {
    if (const auto places = reading.Integer("decimals")) {
      // A sum from before with more places (the controller was set up anew since) keeps
      // them: the difference is exact only with them.
      const int held = PlacesHeld(*before, static_cast<int>(*places));
      reading.Set("decimals", std::int64_t{held});
      reading.Set("net_kg", RoundedKg(sum - *before, held));
    } else {
      reading.Set("net_kg", ToGrams(sum - *before));
    }
    reading.Set("sum_before_kg", *before);
    return {std::move(reading)};
  }
  if (sum >= *before) return {};
  // From 100 to 4.25 this gives a baseline, then a batch of 4.25 from zero. The baseline is built
  // first because `reading` is moved afterwards.
  std::vector<JournalRecord> records{Baseline(reading, sum, *before, "fall")};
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
  // One spare place, as a fall can turn one reading into two records.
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

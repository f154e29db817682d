/*
 * Turns batch tallies, alarm groups, operator sightings and journal heads into a plant report.
 * BatchTallies and AlarmTallies build the first two from records at hand; BuildPlantReport then
 * runs over the chosen scales and feeds each matching tally into sums for the scale, its product,
 * the plant and the plant's product. Sums stay open until Finish, because finished means cannot be
 * added together.
 */
#include "PlantReport.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <tuple>

#include "JournalKinds.h"
#include "RecordText.h"

namespace ormik {

namespace {

// Running sums of batch groups into one BatchGroup (the dose fields unused): the
// statistics over the batches seen whole, the flagged ones in the kilograms only, as the
// shift report counts them.
struct GroupSums {
  BatchGroup group;
  // Empty until the first tally, so that Finish can tell no tallies, which take the default, from
  // tallies showing 0 places.
  std::optional<int> places;

  void Add(const BatchTally& t) {
    BatchGroup& g = group;
    places = std::max(places.value_or(0), t.places);
    g.totalKg += t.kg;
    // A tally with both flags stops here and counts as unobserved alone. Its kilograms are thus
    // taken off once, not twice, when Finish works out the mean.
    if (t.unobserved) {
      g.unobservedCount += t.count;
      g.unobservedKg += t.kg;
      return;
    }
    if (t.afterGap) {
      g.afterGapCount += t.count;
      g.afterGapKg += t.kg;
      return;
    }
    // An empty tally holds zeros for its limits, which would pull the minimum down to 0.
    if (t.count == 0) return;
    // A count of 0 marks the first whole tally, whose limits are taken as they are; the count must
    // therefore grow after both limits are set.
    g.minKg = g.count == 0 ? t.minKg : std::min(g.minKg, t.minKg);
    g.maxKg = g.count == 0 ? t.maxKg : std::max(g.maxKg, t.maxKg);
    g.count += t.count;
  }
  BatchGroup Finish() const {
    BatchGroup g = group;
    g.kgPlaces = places.value_or(kDefaultKgPlaces);
    if (g.count > 0) {
      // The total includes flagged kilograms but the count does not, so they come off first: 130
      // kg with 10 after a gap and 20 unobserved over 4 batches gives 100 / 4 = 25 kg.
      g.meanKg = (g.totalKg - g.afterGapKg - g.unobservedKg) / static_cast<double>(g.count);
    }
    return g;
  }
};

// A whole batch's verdict; a flagged one is not judged.
void CountVerdict(VerdictCounts& counts, const BatchTally& t) {
  if (t.afterGap || t.unobserved) return;
  if (t.verdict == verdict::kIn) {
    counts.in += t.count;
  } else if (t.verdict == verdict::kUnder) {
    counts.under += t.count;
  } else if (t.verdict == verdict::kOver) {
    counts.over += t.count;
  } else {
    // An empty verdict and an unknown one both land here, so the four counts add up to the count
    // of whole batches.
    counts.none += t.count;
  }
}

struct ProductSums {
  GroupSums sums;
  VerdictCounts verdicts;
  void Add(const BatchTally& t) {
    sums.Add(t);
    CountVerdict(verdicts, t);
  }
};

// Products by name, the batches outside an order last.
std::vector<ProductTotals> Products(const std::map<std::string, ProductSums>& byName) {
  std::vector<ProductTotals> out;
  for (const auto& [name, sums] : byName) {
    // The empty name sorts first in the map, so it is passed over here and appended after the
    // loop.
    if (!name.empty()) out.push_back({name, sums.sums.Finish(), sums.verdicts});
  }
  if (const auto none = byName.find(std::string()); none != byName.end()) {
    out.push_back({std::string(), none->second.sums.Finish(), none->second.verdicts});
  }
  return out;
}

// Who a scale's records name, first seen first; the user of the run that was on when the
// period began first of all.
std::vector<std::string> Operators(const std::string& scale, const PlantReportInput& input) {
  std::vector<const OperatorSeen*> seen;
  for (const OperatorSeen& o : input.operators) {
    if (o.scale == scale) seen.push_back(&o);
  }
  // Sightings with the same first moment keep their input order.
  std::stable_sort(seen.begin(), seen.end(), [](const OperatorSeen* a, const OperatorSeen* b) {
    return a->firstMs < b->firstMs;
  });
  std::vector<std::string> out;
  const auto add = [&out](const std::string& who) {
    // Duplicates are judged by the text shown, so one person seen in two journals of the scale is
    // listed once.
    if (!who.empty() && std::find(out.begin(), out.end(), who) == out.end()) out.push_back(who);
  };
  // Of several journals, the latest run's start before the period.
  const JournalRecord* before = nullptr;
  for (const ScaleRecord& run : input.runsBefore) {
    if (run.scale == scale && (!before || run.record.at.utcMs > before->at.utcMs)) {
      before = &run.record;
    }
  }
  // When the latest run record is a stop, no run was on as the period began, and nobody is added
  // ahead of the sightings.
  if (before && before->kind == kind::kProgramStart) {
    add(WhoText(before->Text("user"), before->Text("full_name")));
  }
  for (const OperatorSeen* o : seen) add(WhoText(o->user, o->fullName));
  return out;
}

}  // namespace

int TallyPlaces(std::optional<std::int64_t> decimals) {
  // Goes through a record so that a missing value is handled by KgPlaces itself and both sources
  // of tallies agree.
  JournalRecord record;
  if (decimals) record.Set("decimals", *decimals);
  return KgPlaces(record);
}

void BatchTallies::Add(const std::string& scale, const JournalRecord& batch) {
  const std::string product = batch.Text("product");
  const std::string verdictName = batch.Text("verdict");
  const bool afterGap = batch.Flag("after_gap");
  const bool unobserved = batch.Flag("unobserved");
  // A new key creates a tally with count 0, which the lines below read as "first batch"; the count
  // is raised last for that reason.
  BatchTally& t = groups_[{scale, product, verdictName, afterGap, unobserved}];
  // A record without net_kg counts as a batch of 0 kg.
  const double net = batch.Number("net_kg").value_or(0.0);
  t.scale = scale;
  t.product = product;
  t.verdict = verdictName;
  t.afterGap = afterGap;
  t.unobserved = unobserved;
  t.places = t.count == 0 ? KgPlaces(batch) : std::max(t.places, KgPlaces(batch));
  t.minKg = t.count == 0 ? net : std::min(t.minKg, net);
  t.maxKg = t.count == 0 ? net : std::max(t.maxKg, net);
  t.kg += net;
  ++t.count;
}

std::vector<BatchTally> BatchTallies::Take() {
  std::vector<BatchTally> out;
  out.reserve(groups_.size());
  for (auto& [key, tally] : groups_) out.push_back(std::move(tally));
  groups_.clear();
  return out;
}

void AlarmTallies::Add(const std::string& scale, const std::string& stream,
                       const JournalRecord& record) {
  // A change of stream closes the one before. Records of two streams must not be interleaved, or
  // each switch would cut the episodes being paired.
  if (!open_ || stream != stream_) {
    EndStream();
    stream_ = stream;
    open_ = true;
  }
  // Set after EndStream, which still needs the scale of the stream it closes.
  scale_ = scale;
  pairing_.Add(record);
}

void AlarmTallies::EndStream() {
  if (!open_) return;
  // Streams of one scale add into the same groups, by code. The entry is made even when the stream
  // yields no episodes, so Finish then gives that scale an empty list.
  std::map<int, AlarmGroup>& groups = byScale_[scale_];
  for (const AlarmGroup& g : SumAlarmEpisodes(pairing_.Finish(), fromMs_, toMs_, nowMs_)) {
    AlarmGroup& sum = groups[g.code];
    sum.code = g.code;
    if (sum.text.empty()) sum.text = g.text;
    sum.episodes += g.episodes;
    sum.durationS += g.durationS;
    sum.unfinished += g.unfinished;
  }
  pairing_ = AlarmEpisodePairing();
  open_ = false;
}

std::map<std::string, std::vector<AlarmGroup>> AlarmTallies::Finish() {
  // The last stream has no successor to close it, so it is closed here; with nothing fed this does
  // nothing.
  EndStream();
  std::map<std::string, std::vector<AlarmGroup>> out;
  for (const auto& [scale, groups] : byScale_) {
    std::vector<AlarmGroup>& list = out[scale];
    for (const auto& [code, group] : groups) list.push_back(group);
  }
  byScale_.clear();
  return out;
}

const std::vector<std::string>& OperatorKinds() {
  static const std::vector<std::string> kinds = [] {
    std::vector<std::string> k{kind::kProgramStart};
    for (const std::string& action : ReportPeriodKinds()) {
      // Batch records are left out of the period's kinds because they name nobody.
      if (action != kind::kBatch) k.push_back(action);
    }
    for (const std::string& end : RunEndKinds()) k.push_back(end);
    return k;
  }();
  return kinds;
}

PlantReport BuildPlantReport(const PlantReportInput& input) {
  PlantReport report;
  report.fromMs = input.fromMs;
  report.toMs = input.toMs;
  GroupSums all;
  std::map<std::string, ProductSums> allProducts;
  // The order of the names is the order of the report. A name must appear once: a second time
  // would add its tallies to the plant's totals again.
  for (const std::string& name : input.scales) {
    ScaleTotals scale;
    scale.name = name;
    GroupSums sums;
    std::map<std::string, ProductSums> products;
    for (const BatchTally& t : input.batches) {
      if (t.scale != name) continue;
      sums.Add(t);
      CountVerdict(scale.verdicts, t);
      products[t.product].Add(t);
      allProducts[t.product].Add(t);
      all.Add(t);
      CountVerdict(report.verdicts, t);
    }
    scale.batches = sums.Finish();
    scale.products = Products(products);
    // A scale without an entry keeps an empty list and zero alarm sums.
    if (const auto alarms = input.alarms.find(name); alarms != input.alarms.end()) {
      scale.alarms = alarms->second;
    }
    for (const AlarmGroup& g : scale.alarms) {
      scale.alarmDurationS += g.durationS;
      scale.alarmEpisodes += g.episodes;
      scale.alarmUnfinished += g.unfinished;
    }
    report.alarmDurationS += scale.alarmDurationS;
    report.alarmEpisodes += scale.alarmEpisodes;
    scale.operators = Operators(name, input);
    for (const ChainHead& head : input.heads) {
      if (head.scale == name) scale.heads.push_back(head);
    }
    std::stable_sort(
        scale.heads.begin(), scale.heads.end(),
        [](const ChainHead& a, const ChainHead& b) { return a.at.utcMs > b.at.utcMs; });
    // The scale is moved away here, so the plant's alarm sums above must be taken first.
    report.scales.push_back(std::move(scale));
  }
  report.total = all.Finish();
  report.products = Products(allProducts);
  return report;
}

}  // namespace ormik

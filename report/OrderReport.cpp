/*
 * Gathers one order out of a run of journal records. BuildOrderReport finds the order's start,
 * walks forward collecting its batches, dose answers and recipe events until its end, and then
 * derives the component results, the seal and the overlapping alarms. Count keeps the running sums
 * as batches arrive, and Mismatch later compares them with the counts the end record carries. The
 * records must be in sequence order, as both the search for the start and the walk rely on it.
 */
#include "OrderReport.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "JournalFormat.h"
#include "JournalKinds.h"
#include "OrderRecords.h"

namespace ormik {

namespace {

double RoundedKg(double kg, int places) {
  const double scale = std::pow(10.0, places);
  return std::round(kg * scale) / scale;
}

void Count(OrderReport& report, const JournalRecord& batch) {
  ++report.batchCount;
  report.kg += BatchNetKg(batch);
  // The first batch replaces the field's default of 3 instead of being compared with it, so an
  // order whose batches all have two places is shown with two.
  report.kgPlaces =
      report.batchCount == 1 ? KgPlaces(batch) : std::max(report.kgPlaces, KgPlaces(batch));
  const std::string verdict = batch.Text("verdict");
  if (verdict == verdict::kIn) {
    ++report.inTolerance;
  } else if (verdict == verdict::kUnder) {
    ++report.under;
  } else if (verdict == verdict::kOver) {
    ++report.over;
  } else {
    // Everything that is not one of the three verdicts lands here, so the four counters add up to
    // batchCount.
    ++report.withoutVerdict;
  }
}

}  // namespace

std::string OrderReport::Mismatch() const {
  if (!end) return {};
  std::string differs;
  const auto check = [&](const char* what, std::optional<std::int64_t> recorded,
                         std::int64_t counted) {
    // A count the end record lacks is skipped, not reported as a difference. A recorded 10 against
    // 9 counted gives "партий 10, в журнале 9".
    if (recorded && *recorded != counted) {
      differs += std::string(differs.empty() ? "" : "; ") + what + " " + std::to_string(*recorded) +
                 ", в журнале " + std::to_string(counted);
    }
  };
  check("партий", end->Integer("batches"), batchCount);
  check("в допуске", end->Integer("in_tolerance"), inTolerance);
  check("вне допуска", end->Integer("out_of_tolerance"), OutOfTolerance());
  if (differs.empty()) return {};
  return "Итоги записи об окончании заказа расходятся с партиями журнала: " + differs + ".";
}

const std::vector<std::string>& OrderReportKinds() {
  static const std::vector<std::string> kinds{kind::kBatch,      kind::kOrderEnd,
                                              kind::kOrderDose,  kind::kRecipeContinue,
                                              kind::kRecipeHalt, kind::kRecipeResume};
  return kinds;
}

std::optional<OrderReport> BuildOrderReport(const std::vector<JournalRecord>& records,
                                            const std::string& id, std::int64_t nowMs) {
  // The last start of the id counts, as for the order's result file.
  const auto start = std::find_if(records.rbegin(), records.rend(), [&id](const JournalRecord& r) {
    return r.kind == kind::kOrderStart && r.Text("id") == id;
  });
  if (start == records.rend()) return std::nullopt;
  std::optional<ProductionOrder> order = OrderFromStart(*start);
  if (!order) return std::nullopt;
  OrderReport report;
  report.order = std::move(*order);
  report.start = *start;
  report.startDose = StartDoseCheck::Of(report.order);
  std::vector<RecipeStep> continued;
  for (const JournalRecord& r : records) {
    // Leaves out earlier runs under the same id, along with the start record itself.
    if (r.seq <= report.start.seq) continue;
    if (r.kind == kind::kBatch && BatchOrderId(r) == id) {
      report.batches.push_back(r);
      Count(report, r);
    } else if (r.kind == kind::kOrderEnd && r.Text("id") == id) {
      report.end = r;
      // Nothing after the first end that follows the start is gathered, so later records stamped
      // with this id do not change the sums.
      break;
    } else if (r.kind == kind::kOrderDose && RecordOrderId(r) == id) {
      OrderDoseAnswer answer = OrderDoseAnswerOf(r);
      report.startDose.Checked(answer.confirmed, std::move(answer.reason));
    } else if ((r.kind == kind::kRecipeContinue || r.kind == kind::kRecipeHalt ||
                r.kind == kind::kRecipeResume) &&
               RecordOrderId(r) == id) {
      report.recipeEvents.push_back(r);
      if (r.kind == kind::kRecipeContinue && StepOf(r)) continued.push_back(*StepOf(r));
    }
  }
  // Removes the binary residue of adding doubles: 0.1 + 0.2 becomes 0.3 again at one place.
  report.kg = RoundedKg(report.kg, report.kgPlaces);
  if (report.order.IsRecipe()) {
    std::vector<OrderBatch> batches;
    // Keeps the order of report.batches, because the components refer to their batches by index
    // and those indices are later looked up in that vector.
    for (const JournalRecord& b : report.batches) batches.push_back(OrderBatchFrom(b));
    report.components = ComponentResultsOf(report.order, batches, continued);
  }
  const JournalRecord& last = report.end               ? *report.end
                              : report.batches.empty() ? report.start
                                                       : report.batches.back();
  report.seal.hasRecord = true;
  report.seal.lastSeq = last.seq;
  report.seal.lastHash = last.hash;

  const std::int64_t fromMs = report.start.at.utcMs;
  const std::int64_t toMs = report.end ? report.end->at.utcMs : nowMs;
  for (const AlarmEpisode& e : PairAlarmEpisodes(records)) {
    const std::int64_t end = e.end ? e.end->utcMs : nowMs;
    if (end < fromMs || e.begin.utcMs > toMs) continue;
    // Only the part inside the order counts: for an order from 10000 to 70000 ms, an episode from
    // 5000 to 25000 gives 15000 ms, or 15.0 s. An episode that just touches a boundary is kept
    // with a duration of zero.
    const std::int64_t within = std::min(end, toMs) - std::max(e.begin.utcMs, fromMs);
    report.alarms.push_back({e, within > 0 ? static_cast<double>(within) / 1000.0 : 0.0});
  }
  return report;
}

}  // namespace ormik

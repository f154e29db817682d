/*
 * Works out what an ended order came to and writes it as JSON. Totals, counts and component
 * results are not stored but computed from the batch list whenever they are asked for, so they
 * follow that list. FieldsToJson produces flat objects only; nested lists are spliced in by
 * cutting the closing brace, appending text and closing again. ComponentResultsOf joins batches to
 * a recipe's planned steps, and the JSON refers back to those batches by index.
 */
#include "OrderResult.h"

#include <algorithm>
#include <cmath>

#include "JournalFormat.h"
#include "JournalJson.h"
#include "JournalKinds.h"

namespace ormik {

namespace {

// Scales, rounds to a whole number with halves going away from zero, and scales back: 12.3456 at 2
// places becomes 1234.56, then 1235, then 12.35. It also removes the binary remainder of a sum,
// such as 0.1 + 0.2 giving 0.30000000000000004.
double Rounded(double kg, int places) {
  const double scale = std::pow(10.0, places);
  return std::round(kg * scale) / scale;
}

// Values the order does not have are left out here, whereas the start record in the journal writes
// them as null.
std::vector<JournalField> OrderFields(const ProductionOrder& order) {
  std::vector<JournalField> fields = {
      {"id", order.id}, {"product", order.product}, {"lot", order.lot}};
  if (order.IsRecipe()) {
    fields.push_back({"recipe", order.recipeId});
    fields.push_back({"recipe_name", order.recipe ? order.recipe->name : std::string()});
    fields.push_back({"scale", order.scale});
    fields.push_back({"batches_planned", RecipeRuns(order)});
  } else {
    fields.push_back({"dose_kg", order.doseKg});
    if (order.batches) fields.push_back({"batches_planned", *order.batches});
    if (order.totalKg) fields.push_back({"total_kg_planned", *order.totalKg});
    fields.push_back(
        {order.tolerance.unit == Tolerance::Unit::Kg ? "tolerance_kg" : "tolerance_pct",
         order.tolerance.value});
  }
  if (!order.customer.empty()) fields.push_back({"customer", order.customer});
  if (!order.note.empty()) fields.push_back({"note", order.note});
  fields.push_back({"autostart", order.autostart});
  return fields;
}

JournalValue VerdictValue(const std::optional<BatchVerdict>& verdict) {
  return verdict ? JournalValue(VerdictName(*verdict)) : JournalValue();
}

std::string BatchJson(const OrderBatch& batch) {
  std::vector<JournalField> fields = {{"seq", batch.seq},
                                      {"at", batch.at},
                                      {"net_kg", Rounded(batch.netKg, batch.places)},
                                      {"verdict", VerdictValue(batch.verdict)}};
  if (batch.step) {
    fields.push_back({"recipe_run", batch.step->run});
    fields.push_back({"component_no", batch.step->component});
    fields.push_back({"component", batch.component});
    fields.push_back({"correction", batch.correction});
  }
  std::string json = FieldsToJson(fields);
  json.pop_back();  // the flags are a list, which flat fields cannot hold
  json += ",\"flags\":[";
  if (batch.afterGap) json += "\"after_gap\"";
  if (batch.afterGap && batch.unobserved) json += ',';
  if (batch.unobserved) json += "\"unobserved\"";
  json += "],";
  // substr(1) drops the opening brace of the small hash object, and its closing brace then closes
  // the whole batch: {"seq":7 is followed by ,"flags":[], and then "hash":"..."}. Going through
  // FieldsToJson keeps the hash's quoting the same as that of the other fields.
  json += FieldsToJson({{"hash", batch.hash}}).substr(1);
  return json;
}

// `only` holds indices into this same `batches` vector and sets the order of output; null means
// the whole list.
std::string BatchesJson(const std::vector<OrderBatch>& batches,
                        const std::vector<std::size_t>* only = nullptr) {
  std::string json = "[";
  const std::size_t n = only ? only->size() : batches.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) json += ',';
    json += BatchJson(batches[only ? (*only)[i] : i]);
  }
  return json + "]";
}

std::string ComponentResultsJson(const OrderResult& result) {
  std::string json = "[";
  const std::vector<ComponentResult> components = result.Components();
  for (std::size_t i = 0; i < components.size(); ++i) {
    const ComponentResult& c = components[i];
    if (i > 0) json += ',';
    // The deviation keeps at least 3 places even when the nets were read with fewer, because the
    // target is not rounded to them. A target of 1.125 and an actual of 1.1 give -0.025, which a
    // single place would lose.
    json += FieldsToJson({{"run", c.step.run},
                          {"number", c.step.component},
                          {"name", c.name},
                          {"target_kg", c.targetKg},
                          {"tolerance_kg", c.toleranceKg},
                          {"actual_kg", Rounded(c.actualKg, c.places)},
                          {"deviation_kg", Rounded(c.DeviationKg(), std::max(c.places, 3))},
                          {"verdict", VerdictValue(c.verdict)},
                          {"continued", c.continued}});
    json.pop_back();
    json += ",\"batches\":" + BatchesJson(result.batches, &c.batches) + "}";
  }
  return json + "]";
}

}  // namespace

// Walks the planned steps and, for each, scans all batches for those stamped with it, so
// corrections are found wherever they stand in the list.
std::vector<ComponentResult> ComponentResultsOf(const ProductionOrder& order,
                                                const std::vector<OrderBatch>& batches,
                                                const std::vector<RecipeStep>& continued) {
  std::vector<ComponentResult> components;
  // Starts at the default step and lets StepAfter end the walk. The check against ComponentCount
  // covers a recipe without components, where the ComponentOf result dereferenced below would name
  // nothing.
  for (std::optional<RecipeStep> step = RecipeStep{};
       step && step->component <= ComponentCount(order); step = StepAfter(order, *step)) {
    ComponentResult c;
    c.step = *step;
    c.name = ComponentOf(order, step->component)->name;
    c.targetKg = ComponentTargetKg(order, step->component);
    c.toleranceKg = ComponentToleranceKg(order, step->component);
    bool flagged = false;
    for (std::size_t i = 0; i < batches.size(); ++i) {
      const OrderBatch& b = batches[i];
      if (!b.step || *b.step != *step) continue;
      // The first batch replaces the default of 3 instead of being compared with it; otherwise
      // nets read with 1 and 2 places would give 3, not 2.
      c.places = c.batches.empty() ? b.places : std::max(c.places, b.places);
      c.batches.push_back(i);
      c.actualKg += b.netKg;
      // One flagged batch leaves the whole component unjudged, though its kilograms still count.
      flagged = flagged || b.afterGap || b.unobserved;
    }
    for (const RecipeStep& s : continued) c.continued = c.continued || s == *step;
    if (!c.batches.empty()) {
      // Rounded before judging, so that a remainder left by the addition cannot push a sum lying
      // exactly on the tolerance limit over it.
      c.actualKg = Rounded(c.actualKg, c.places);
      c.verdict = JudgeComponent(c.actualKg, flagged, c.targetKg, c.toleranceKg);
    }
    // A step that got no batch is listed too, with 0 kg and no verdict.
    components.push_back(std::move(c));
  }
  return components;
}

std::string OrderEndName(OrderEnd end) {
  switch (end) {
    case OrderEnd::Completed:
      return order_status::kCompleted;
    case OrderEnd::Closed:
      return order_status::kClosed;
    case OrderEnd::Cancelled:
      return order_status::kCancelled;
  }
  return order_status::kCompleted;
}

std::optional<OrderEnd> OrderEndFromName(const std::string& name) {
  // Compares against OrderEndName so that the spellings stay in one place. A new OrderEnd value
  // has to be added to this list as well, or its name will not be read back.
  for (const OrderEnd end : {OrderEnd::Completed, OrderEnd::Closed, OrderEnd::Cancelled}) {
    if (OrderEndName(end) == name) return end;
  }
  return std::nullopt;
}

int OrderResult::KgPlaces() const {
  if (batches.empty()) return kDefaultKgPlaces;
  // Starts from 0, not the default, so that nets read with 1 place give a total with 1 place.
  int places = 0;
  for (const OrderBatch& batch : batches) places = std::max(places, batch.places);
  return places;
}

double OrderResult::KgDone() const {
  double kg = 0.0;
  for (const OrderBatch& batch : batches) kg += batch.netKg;
  // Rounded once after summing; rounding each net first could add up the errors.
  return Rounded(kg, KgPlaces());
}

std::int64_t OrderResult::InTolerance() const {
  std::int64_t n = 0;
  for (const OrderBatch& batch : batches) n += batch.verdict == BatchVerdict::In ? 1 : 0;
  return n;
}

std::int64_t OrderResult::OutOfTolerance() const {
  std::int64_t n = 0;
  for (const OrderBatch& batch : batches) {
    // An empty optional compares unequal to In, so the presence test is needed to keep unjudged
    // batches out. They count on neither side, and the two counts may therefore add up to less
    // than the number of batches.
    n += batch.verdict && *batch.verdict != BatchVerdict::In ? 1 : 0;
  }
  return n;
}

std::string OrderResultJson(const OrderResult& result) {
  std::vector<JournalField> fields = OrderFields(result.order);
  fields.push_back({"status", OrderEndName(result.status)});
  fields.push_back({"started", result.started});
  fields.push_back({"ended", result.ended});
  fields.push_back({"operator", result.startedBy});
  fields.push_back({"ended_by", result.endedBy});
  fields.push_back({"total_kg", result.KgDone()});
  fields.push_back({"in_tolerance", result.InTolerance()});
  fields.push_back({"out_of_tolerance", result.OutOfTolerance()});
  if (!result.order.IsRecipe()) {
    const std::optional<bool> confirmed = result.startDose.Confirmed();
    fields.push_back({"dose_confirmed", confirmed ? JournalValue(*confirmed) : JournalValue()});
    // True only when an answer is present and is false. Writing !confirmed would instead test for
    // a missing answer, which has no reason to give.
    if (confirmed == false) fields.push_back({"dose_unconfirmed", result.startDose.Why()});
  }
  fields.push_back({"stream", result.stream});
  std::string json = FieldsToJson(fields);
  // Reopens the object for the nested lists; the final return closes it.
  json.pop_back();
  json += ",\"batches\":" + BatchesJson(result.batches);
  if (result.order.IsRecipe()) json += ",\"components\":" + ComponentResultsJson(result);
  return json + "}";
}

}  // namespace ormik

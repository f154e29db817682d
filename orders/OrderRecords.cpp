/*
 * Translates production orders to and from journal records: fields written at an order's start,
 * dose answer and end, stamps set on batch and dose-write records, and the readers that take them
 * back. Writers and readers meet only through key strings such as "recipe_run" or "tolerance_pct",
 * so a key changed on one side has to change on the other. A start record holds enough to rebuild
 * the order without its file. OrderResultFrom relies on that: it replays records oldest first,
 * opens a result at the order's start, adds batches and decisions to it, and returns it at the
 * order's end.
 */
#include "OrderRecords.h"

#include <utility>

#include "JournalFormat.h"
#include "JournalKinds.h"
#include "JournalTime.h"
#include "OrderFollow.h"

namespace ormik {

namespace {

// A missing total has to stay null and not become 0, because OrderFromStart tells an order in
// kilograms from one in batches by which of the two values is present.
JournalValue OrNull(const std::optional<double>& value) {
  return value ? JournalValue(*value) : JournalValue();
}

}  // namespace

// The two kinds of order write different keys. "recipe" appears only in the recipe branch and is
// what OrderFromStart branches on; "dose_field" appears only in the other.
std::vector<JournalField> OrderStartFields(const ProductionOrder& order, const std::string& file) {
  if (order.IsRecipe()) {
    // The recipe as copied at the start: what the order's components are, whatever the
    // recipe's file says later.
    const OrderRecipe recipe = order.recipe.value_or(OrderRecipe{});
    // The dose, total and tolerance keys stay in the record as nulls, since a recipe's doses
    // belong to its components. A recipe order without a batch count is written as 1 run:
    // OrderFromStart refuses a recipe record whose count is absent or below 1.
    return {{"id", order.id},
            {"product", order.product},
            {"lot", order.lot},
            {"dose_kg", JournalValue()},
            {"batches", order.batches.value_or(1)},
            {"total_kg", JournalValue()},
            {"tolerance_kg", JournalValue()},
            {"tolerance_pct", JournalValue()},
            {"customer", order.customer},
            {"note", order.note},
            {"autostart", order.autostart},
            {"file", file},
            {"recipe", order.recipeId},
            {"recipe_name", recipe.name},
            {"scale", order.scale},
            {"components", ComponentsJson(recipe.components)}};
  }
  // The tolerance's unit is not written as such; it shows in which of the two keys holds the
  // number. A tolerance of 0.5 kg gives tolerance_kg 0.5 and tolerance_pct null, one of 2 percent
  // gives null and 2.
  const bool inKg = order.tolerance.unit == Tolerance::Unit::Kg;
  return {{"id", order.id},
          {"product", order.product},
          {"lot", order.lot},
          {"dose_kg", order.doseKg},
          {"batches", order.batches ? JournalValue(*order.batches) : JournalValue()},
          {"total_kg", OrNull(order.totalKg)},
          {"tolerance_kg", inKg ? JournalValue(order.tolerance.value) : JournalValue()},
          {"tolerance_pct", inKg ? JournalValue() : JournalValue(order.tolerance.value)},
          {"customer", order.customer},
          {"note", order.note},
          {"autostart", order.autostart},
          {"file", file},
          {"dose_field", order.startDoseField && !order.startDoseField->empty()
                             ? JournalValue(*order.startDoseField)
                             : JournalValue()}};
}

// Reads the fields both kinds of order share, then branches. Each branch checks its own required
// values before dereferencing them, so a record lacking one gives nothing instead of an order
// filled with defaults.
std::optional<ProductionOrder> OrderFromStart(const JournalRecord& start) {
  ProductionOrder order;
  order.id = start.Text("id");
  order.product = start.Text("product");
  order.lot = start.Text("lot");
  order.customer = start.Text("customer");
  order.note = start.Text("note");
  order.autostart = start.Flag("autostart");
  order.file = start.Text("file");
  order.recipeId = start.Text("recipe");
  // The recipe id has to be read before this question is asked: order.recipe is still empty here
  // and is filled only at the end of the branch.
  if (order.IsRecipe()) {
    std::optional<std::vector<RecipeComponent>> components =
        ComponentsFromJson(start.Text("components"));
    const std::optional<double> scale = start.Number("scale");
    order.batches = start.Integer("batches");
    // Writing the scale test as !(scale > 0) also refuses NaN, which a test for scale <= 0 would
    // let through.
    if (order.id.empty() || !components || !scale || !(*scale > 0.0) || !order.batches ||
        *order.batches < 1) {
      return std::nullopt;
    }
    order.scale = *scale;
    order.recipe = OrderRecipe{order.recipeId, start.Text("recipe_name"), std::move(*components)};
    return order;
  }
  const std::optional<double> dose = start.Number("dose_kg");
  order.batches = start.Integer("batches");
  order.totalKg = start.Number("total_kg");
  const std::optional<double> toleranceKg = start.Number("tolerance_kg");
  const std::optional<double> tolerancePct = start.Number("tolerance_pct");
  // Equal has_value() results mean both are present or both absent. The order needs exactly one of
  // batches and total_kg, and exactly one of the two tolerances: batches 10 with total_kg null
  // passes, 10 with 500 does not, nor do two nulls.
  if (order.id.empty() || !dose || order.batches.has_value() == order.totalKg.has_value() ||
      toleranceKg.has_value() == tolerancePct.has_value()) {
    return std::nullopt;
  }
  order.doseKg = *dose;
  order.tolerance = toleranceKg ? Tolerance{Tolerance::Unit::Kg, *toleranceKg}
                                : Tolerance{Tolerance::Unit::Percent, *tolerancePct};
  // Older records do not say what the start wrote.
  if (start.Find("dose_field")) order.startDoseField = start.Text("dose_field");
  return order;
}

std::vector<JournalField> OrderDoseFields(const ProductionOrder& order, int decimals,
                                          bool confirmed, const std::string& reason) {
  return {{"order", order.id},      {"field", order.startDoseField.value_or(std::string())},
          {"value", order.doseKg},  {"decimals", decimals},
          {"confirmed", confirmed}, {"reason", reason}};
}

OrderDoseAnswer OrderDoseAnswerOf(const JournalRecord& orderDose) {
  return {orderDose.Flag("confirmed"), orderDose.Text("reason")};
}

// The totals are those progress holds at the moment of the call, so the last batch must be counted
// before it. OrderResultFrom takes only the status, time and user from this record and works the
// totals out again from the batches.
std::vector<JournalField> OrderEndFields(const OrderProgress& progress, OrderEnd status) {
  return {{"id", progress.order().id},
          {"status", OrderEndName(status)},
          {"batches", progress.batchesDone()},
          {"kg", progress.kgDone()},
          {"in_tolerance", progress.inTolerance()},
          {"out_of_tolerance", progress.outOfTolerance()}};
}

// `counted` has to be what progress.Count returned for this same batch, since the number, verdict
// and component kilograms are copied from it unchecked.
void StampBatch(JournalRecord& batch, const OrderProgress& progress,
                const OrderBatchCount& counted) {
  const ProductionOrder& order = progress.order();
  batch.Set("order", order.id);
  batch.Set("product", order.product);
  batch.Set("lot", order.lot);
  batch.Set("order_batch", counted.number);
  const std::optional<std::int64_t> planned = PlannedBatches(order);
  batch.Set("order_batches", planned ? JournalValue(*planned) : JournalValue());
  // An unjudged batch gets an explicit null, so BatchOutOfTolerance does not report it as a
  // deviation.
  batch.Set("verdict",
            counted.verdict ? JournalValue(VerdictName(*counted.verdict)) : JournalValue());
  // A batch of a one-dose order stops here without recipe_run and component_no, which is how
  // StepOf later knows that it has no step.
  if (!counted.step) return;
  const RecipeStep& step = *counted.step;
  const RecipeComponent* component = ComponentOf(order, step.component);
  batch.Set("recipe_run", step.run);
  batch.Set("component_no", step.component);
  batch.Set("component", component ? component->name : std::string());
  batch.Set("correction", counted.correction);
  // Kilograms, dose and tolerance go into the record together, so BatchComponentStampOf can read
  // the component's state at this batch without the order.
  batch.Set("component_kg", counted.componentKg);
  batch.Set("component_dose_kg", ComponentTargetKg(order, step.component));
  batch.Set("component_tolerance_kg", ComponentToleranceKg(order, step.component));
}

// A step needs both numbers; a record with only one of them names no step.
std::optional<RecipeStep> StepOf(const JournalRecord& record) {
  const std::optional<std::int64_t> run = record.Integer("recipe_run");
  const std::optional<std::int64_t> component = record.Integer("component_no");
  if (!run || !component) return std::nullopt;
  return RecipeStep{*run, *component};
}

// The kilograms are not stamped. DoseWriteOf reads them from the record's own "value", so the
// caller's record must already carry the amount written.
void StampDoseWrite(JournalRecord& write, const ProductionOrder& order,
                    const RecipeDoseWrite& dose) {
  const RecipeComponent* component = ComponentOf(order, dose.step.component);
  write.Set("order", order.id);
  write.Set("recipe_run", dose.step.run);
  write.Set("component_no", dose.step.component);
  write.Set("component", component ? component->name : std::string());
  write.Set("correction", dose.correction);
}

// A dose write without an order id is not a recipe's, and one without a whole step or a numeric
// value cannot move a recipe's sequence; each of these gives none.
std::optional<RecipeDoseWrite> DoseWriteOf(const JournalRecord& write) {
  if (write.kind != kind::kParamWrite || write.Text("param") != "dose" ||
      write.Text("order").empty())
    return std::nullopt;
  const std::optional<RecipeStep> step = StepOf(write);
  const std::optional<double> kg = write.Number("value");
  if (!step || !kg) return std::nullopt;
  return RecipeDoseWrite{*step, *kg, write.Flag("correction")};
}

std::vector<JournalField> RecipeStepFields(const OrderProgress& progress) {
  // Without a recipe state the default step stands in, so the record keeps the same keys and the
  // optional is not dereferenced while empty.
  const RecipeStep step = progress.recipe() ? progress.recipe()->step : RecipeStep{};
  const RecipeComponent* component = ComponentOf(progress.order(), step.component);
  return {{"order", progress.order().id},
          {"recipe_run", step.run},
          {"component_no", step.component},
          {"component", component ? component->name : std::string()}};
}

// The kilograms and verdict are read from the current component, so the fields must be built
// before progress moves to the next step.
std::vector<JournalField> RecipeContinueFields(const OrderProgress& progress) {
  std::vector<JournalField> fields = RecipeStepFields(progress);
  const std::optional<RecipeState>& r = progress.recipe();
  fields.push_back({"kg", r ? JournalValue(r->kg) : JournalValue()});
  fields.push_back(
      {"verdict", r && r->verdict ? JournalValue(VerdictName(*r->verdict)) : JournalValue()});
  return fields;
}

std::string RecordOrderId(const JournalRecord& record) {
  return record.Text("order");
}

std::string BatchOrderId(const JournalRecord& batch) {
  return batch.Text("order");
}

// A record without a net counts as 0 kg: the batch still takes its number in the order but adds no
// weight.
double BatchNetKg(const JournalRecord& batch) {
  return batch.Number("net_kg").value_or(0.0);
}

bool BatchFlagged(const JournalRecord& batch) {
  return batch.Flag("after_gap") || batch.Flag("unobserved");
}

bool BatchOutOfTolerance(const JournalRecord& batch) {
  const std::string verdict = batch.Text("verdict");
  // The local string does not hide the `verdict` before the `::`, because a name in that place is
  // looked up only among namespaces and types.
  return verdict == verdict::kUnder || verdict == verdict::kOver;
}

BatchComponentStamp BatchComponentStampOf(const JournalRecord& batch) {
  return {batch.Number("component_kg"), batch.Number("component_dose_kg"),
          batch.Number("component_tolerance_kg")};
}

// Gives live records and stored ones the same form that OrderResult works on, with the net left
// unrounded and its places kept beside it for later rounding.
OrderBatch OrderBatchFrom(const JournalRecord& batch) {
  OrderBatch listed;
  listed.seq = batch.seq;
  listed.at = LocalIsoText(batch.at);
  listed.netKg = BatchNetKg(batch);
  listed.places = KgPlaces(batch);
  listed.verdict = VerdictFromName(batch.Text("verdict"));
  listed.afterGap = batch.Flag("after_gap");
  listed.unobserved = batch.Flag("unobserved");
  listed.hash = batch.hash;
  // The component's name and correction flag are read only with a whole step; otherwise they keep
  // their defaults and BatchJson leaves them out.
  if (const std::optional<RecipeStep> step = StepOf(batch)) {
    listed.step = *step;
    listed.component = batch.Text("component");
    listed.correction = batch.Flag("correction");
  }
  return listed;
}

std::optional<OrderResult> OrderResultFrom(const std::vector<JournalRecord>& records,
                                           const std::string& id, const std::string& stream) {
  std::optional<OrderResult> result;
  for (const JournalRecord& record : records) {
    if (record.kind == kind::kOrderStart && record.Text("id") == id) {
      // A repeated start drops everything gathered since the one before. Start, two batches,
      // start, one batch, end gives a result with one batch. The reset comes before parsing, so an
      // unreadable start also leaves nothing for later records to join.
      result.reset();
      if (std::optional<ProductionOrder> order = OrderFromStart(record)) {
        result.emplace();
        result->order = std::move(*order);
        // Made from the order already moved into the result, since the local one must not be read
        // after the move.
        result->startDose = StartDoseCheck::Of(result->order);
        result->started = LocalIsoText(record.at);
        result->startedBy = record.Text("user");
        result->stream = stream;
      }
    } else if (!result) {
      // Skips records ahead of a usable start and guards the branches below, which all dereference
      // result.
      continue;
    } else if (record.kind == kind::kBatch && BatchOrderId(record) == id) {
      result->batches.push_back(OrderBatchFrom(record));
    } else if (record.kind == kind::kOrderDose && RecordOrderId(record) == id) {
      OrderDoseAnswer answer = OrderDoseAnswerOf(record);
      result->startDose.Checked(answer.confirmed, std::move(answer.reason));
    } else if (record.kind == kind::kRecipeContinue && RecordOrderId(record) == id) {
      if (const std::optional<RecipeStep> step = StepOf(record)) result->continued.push_back(*step);
    } else if (record.kind == kind::kOrderEnd && record.Text("id") == id) {
      // An end whose status name is not recognised still ends the order, and is taken as Closed
      // rather than Completed.
      result->status = OrderEndFromName(record.Text("status")).value_or(OrderEnd::Closed);
      result->ended = LocalIsoText(record.at);
      result->endedBy = record.Text("user");
      return result;
    }
  }
  return std::nullopt;
}

// Has to match the branches of OrderResultFrom: a kind handled there but absent here would not be
// fetched by a reader that goes by this list. The static is built on the first call, so the
// returned reference stays valid afterwards.
const std::vector<std::string>& OrderResultKinds() {
  static const std::vector<std::string> kinds{kind::kOrderStart, kind::kOrderEnd, kind::kBatch,
                                              kind::kOrderDose, kind::kRecipeContinue};
  return kinds;
}

}  // namespace ormik

#include "Payloads.h"

#include "JournalTime.h"
#include "JsonText.h"
#include "OrderFollow.h"

namespace ormik {

namespace {

// Writes the comma after the value itself, so another member must always follow; in StatePayload
// that is "dosing" and finally "at". The key is copied without escaping and has to be a plain
// literal.
void AppendOptional(std::string& out, const char* key, const std::optional<double>& value) {
  out += '"';
  out += key;
  out += "\":";
  if (value) {
    AppendJsonNumber(out, *value);
  } else {
    out += "null";
  }
  out += ',';
}

// Kilograms to the microgram, as orders compare them: a sum of batches reads 24.12, not
// 24.119999999999997.
void AppendKg(std::string& out, double kg) {
  AppendJsonNumber(out, static_cast<double>(Micrograms(kg)) / 1e6);
}

// A recipe order's current component, as the running order's records leave it; nothing
// for an order of one dose, whose state reads as it always has.
void AppendRecipe(std::string& out, const OrderProgress& running) {
  const std::optional<RecipeState>& r = running.recipe();
  if (!r) return;
  out += ",\"recipe\":";
  const ProductionOrder& order = running.order();
  const RecipeComponent* component = ComponentOf(order, r->step.component);
  out += "{\"id\":";
  AppendJsonString(out, order.recipeId);
  out += ",\"run\":";
  AppendJsonNumber(out, r->step.run);
  out += ",\"runs\":";
  AppendJsonNumber(out, RecipeRuns(order));
  out += ",\"component_no\":";
  AppendJsonNumber(out, r->step.component);
  out += ",\"components\":";
  AppendJsonNumber(out, ComponentCount(order));
  out += ",\"component\":";
  AppendJsonString(out, component ? component->name : std::string());
  out += ",\"dose_kg\":";
  AppendKg(out, running.doseKg());
  out += ",\"tolerance_kg\":";
  AppendKg(out, running.toleranceKg());
  out += ",\"component_kg\":";
  AppendKg(out, r->kg);
  out += ",\"awaiting_decision\":";
  out += running.AwaitingDecision() ? "true" : "false";
  out += ",\"halted\":";
  out += r->halt.empty() ? "false" : "true";
  out += '}';
}

void AppendOrder(std::string& out, const std::optional<OrderProgress>& running) {
  out += "\"order\":";
  if (!running) {
    out += "null";
    return;
  }
  const ProductionOrder& order = running->order();
  out += "{\"id\":";
  AppendJsonString(out, order.id);
  out += ",\"product\":";
  AppendJsonString(out, order.product);
  out += ",\"lot\":";
  AppendJsonString(out, order.lot);
  out += ",\"batches_done\":";
  AppendJsonNumber(out, running->batchesDone());
  out += ",\"batches_planned\":";
  if (const std::optional<std::int64_t> planned = PlannedBatches(order)) {
    AppendJsonNumber(out, *planned);
  } else {
    out += "null";
  }
  out += ",\"kg_done\":";
  AppendKg(out, running->kgDone());
  out += ",\"kg_planned\":";
  AppendKg(out, PlannedKg(order));
  out += ",\"out_of_tolerance\":";
  AppendJsonNumber(out, running->outOfTolerance());
  AppendRecipe(out, *running);
  out += '}';
}

}  // namespace

std::string StatePayload(const ScaleState& state, const WallTime& at,
                         const std::optional<OrderProgress>& order) {
  std::string out = "{";
  AppendOptional(out, "weight_kg", state.weightKg);
  AppendOptional(out, "sum_kg", state.sumKg);
  AppendOptional(out, "total_t", state.totalT);
  AppendOptional(out, "residual", state.residual);
  AppendOptional(out, "dose", state.dose);
  AppendOptional(out, "limit", state.limit);
  out += state.dosing ? "\"dosing\":true," : "\"dosing\":false,";
  out += state.confirmed ? "\"confirmed\":true," : "\"confirmed\":false,";
  out += "\"alarm\":";
  if (state.alarm) {
    out += "{\"code\":";
    AppendJsonNumber(out, static_cast<std::int64_t>(state.alarm->code));
    out += ",\"text\":";
    AppendJsonString(out, state.alarm->text);
    out += '}';
  } else {
    out += "null";
  }
  out += ',';
  AppendOrder(out, order);
  out += ",\"at\":";
  AppendJsonString(out, LocalIsoText(at));
  out += '}';
  return out;
}

std::string LinkPayload(const std::string& state, const std::string& text) {
  std::string out = "{\"state\":";
  AppendJsonString(out, state);
  out += ",\"text\":";
  AppendJsonString(out, text);
  out += '}';
  return out;
}

std::string EventPayload(const std::string& stream, std::int64_t seq, const WallTime& at,
                         const std::string& kind, const std::string& fieldsJson,
                         const std::string& hash) {
  std::string out = "{\"stream\":";
  AppendJsonString(out, stream);
  out += ",\"seq\":";
  AppendJsonNumber(out, seq);
  out += ",\"kind\":";
  AppendJsonString(out, kind);
  out += ",\"at\":";
  AppendJsonString(out, LocalIsoText(at));
  out += ",\"utc_ms\":";
  AppendJsonNumber(out, at.utcMs);
  out += ",\"fields\":";
  // Pasted in as it stands: it must already be one complete JSON object, or the whole payload
  // stops being JSON. Empty text becomes {}.
  out += fieldsJson.empty() ? "{}" : fieldsJson;
  out += ",\"hash\":";
  if (hash.empty()) {
    out += "null";
  } else {
    AppendJsonString(out, hash);
  }
  out += '}';
  return out;
}

}  // namespace ormik

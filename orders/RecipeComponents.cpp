/*
 * Reads a recipe's components from parsed fields or JSON, writes them back, and works out what
 * each comes to in an order. ReadRecipeComponents holds the rules, and ComponentsFromJson goes
 * through it as well, so a stored copy is held to them again. The order functions rest on
 * ComponentCount and ComponentOf, which answer 0 and null while no recipe is copied in, so the
 * targets and tolerances built on them come out as 0 instead of failing.
 */
#include "RecipeComponents.h"

#include <cmath>

#include "FieldRules.h"
#include "JournalJson.h"

namespace ormik {

namespace {

const std::vector<const char*> kComponentKeys = {"name", "dose_kg", "tolerance_kg",
                                                 "tolerance_pct"};
constexpr std::size_t kMaxComponentNameBytes = 100;

}  // namespace

// All or nothing: a broken rule in any component clears those already read, so a reading with an
// error has no components.
ComponentsReading ReadRecipeComponents(const std::vector<std::vector<JournalField>>& items) {
  ComponentsReading reading;
  if (items.empty()) {
    reading.error = "в рецепте нет компонентов";
    return reading;
  }
  if (items.size() > kMaxRecipeComponents) {
    reading.error = "в рецепте больше 32 компонентов";
    return reading;
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string whose = "компонент " + std::to_string(i + 1) + ": ";
    if (std::string keys = KeysError(items[i], kComponentKeys); !keys.empty()) {
      reading.components.clear();
      reading.error = whose + keys;
      return reading;
    }
    RecipeComponent component;
    FieldReader read(items[i], whose);
    std::optional<double> dose;
    double tolerance = 0.0;
    bool inPercent = false;
    // The chain stops at its first failure, so read.error() gives the first rule broken. The
    // presence of `dose` is tested inside it, which is what allows *dose to be read below.
    const bool ok = read.Text("name", true, component.name) &&
                    (component.name.size() <= kMaxComponentNameBytes ||
                     read.Fail("поле «name» длиннее 100 байт")) &&
                    read.Number("dose_kg", false, kMaxDoseKg, dose) &&
                    (dose || read.Fail("нет поля «dose_kg»")) &&
                    read.Tolerance(tolerance, inPercent);
    if (!ok) {
      reading.components.clear();
      reading.error = read.error();
      return reading;
    }
    component.doseKg = *dose;
    component.tolerance = {inPercent ? Tolerance::Unit::Percent : Tolerance::Unit::Kg, tolerance};
    reading.components.push_back(std::move(component));
  }
  return reading;
}

std::vector<std::vector<JournalField>> ComponentFields(
    const std::vector<RecipeComponent>& components) {
  std::vector<std::vector<JournalField>> items;
  for (const RecipeComponent& c : components) {
    // The unit chooses the key, so reading the fields back restores the same unit, with no
    // separate field for it.
    const bool inKg = c.tolerance.unit == Tolerance::Unit::Kg;
    items.push_back({{"name", c.name},
                     {"dose_kg", c.doseKg},
                     {inKg ? "tolerance_kg" : "tolerance_pct", c.tolerance.value}});
  }
  return items;
}

std::string ComponentsJson(const std::vector<RecipeComponent>& components) {
  return ListToJson(ComponentFields(components));
}

std::optional<std::vector<RecipeComponent>> ComponentsFromJson(const std::string& json) {
  std::vector<JournalField> fields;
  std::vector<JsonObjectList> lists;
  // ObjectFromJson reads an object, so the bare array is wrapped as the value of one key. Text
  // that yields no list, or more than one, is turned down.
  if (!ObjectFromJson("{\"components\":" + json + "}", fields, lists, kMaxRecipeComponents) ||
      lists.size() != 1) {
    return std::nullopt;
  }
  ComponentsReading reading = ReadRecipeComponents(lists.front().items);
  if (!reading.error.empty()) return std::nullopt;
  return std::move(reading.components);
}

std::int64_t RecipeRuns(const ProductionOrder& order) {
  // A recipe order without `batches` is made once; a plain order has no runs at all.
  return order.IsRecipe() ? order.batches.value_or(1) : 0;
}

std::int64_t ComponentCount(const ProductionOrder& order) {
  return order.recipe ? static_cast<std::int64_t>(order.recipe->components.size()) : 0;
}

const RecipeComponent* ComponentOf(const ProductionOrder& order, std::int64_t number) {
  // This check also guards order.recipe: without a recipe the count is 0, so every number is
  // turned away before the dereference. The pointer leads into `order` and is good only while its
  // components stay in place.
  if (number < 1 || number > ComponentCount(order)) return nullptr;
  return &order.recipe->components[static_cast<std::size_t>(number - 1)];
}

double ComponentTargetKg(const ProductionOrder& order, std::int64_t number) {
  const RecipeComponent* c = ComponentOf(order, number);
  if (!c) return 0.0;
  return static_cast<double>(Micrograms(c->doseKg * order.scale)) / 1e6;
}

double ComponentToleranceKg(const ProductionOrder& order, std::int64_t number) {
  const RecipeComponent* c = ComponentOf(order, number);
  if (!c) return 0.0;
  // With a dose of 35.5 kg and a scale of 0.1 the target is 3.55 kg: 2 % of it gives 0.071 kg,
  // while a tolerance of 0.2 kg stays 0.2.
  return static_cast<double>(Micrograms(c->tolerance.KgAt(ComponentTargetKg(order, number)))) / 1e6;
}

std::optional<RecipeStep> StepAfter(const ProductionOrder& order, const RecipeStep& step) {
  // With 3 components and 2 runs, run 1 component 3 leads to run 2 component 1, and run 2
  // component 3 to none.
  if (step.component < ComponentCount(order)) return RecipeStep{step.run, step.component + 1};
  if (step.run < RecipeRuns(order)) return RecipeStep{step.run + 1, 1};
  return std::nullopt;
}

std::optional<BatchVerdict> JudgeComponent(double kg, bool flagged, double targetKg,
                                           double toleranceKg) {
  if (flagged) return std::nullopt;
  return JudgeBatch(kg, targetKg, toleranceKg);
}

std::string ComponentStepText(const ProductionOrder& order, const RecipeStep& step) {
  // A step outside the recipe still gets a text, with "?" for the name.
  const RecipeComponent* c = ComponentOf(order, step.component);
  std::string text = (c ? c->name : std::string("?")) + ": " + std::to_string(step.component) +
                     " из " + std::to_string(ComponentCount(order));
  if (RecipeRuns(order) > 1) {
    text += ", замес " + std::to_string(step.run) + " из " + std::to_string(RecipeRuns(order));
  }
  return text;
}

}  // namespace ormik

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "BatchVerdict.h"
#include "JournalRecord.h"
#include "ProductionOrder.h"

namespace ormik {

// A recipe's components: their rules (the same for a recipe file and for the copy an
// order_start record keeps), their JSON, and what each comes to in an order.

struct ComponentsReading {
  std::vector<RecipeComponent> components;
  std::string error;  // why they cannot be taken, in Russian; empty when they can
};

// The components as JSON objects of name, dose_kg, and tolerance_kg or tolerance_pct: from
// 1 to kMaxRecipeComponents of them, each name a text of at most 100 bytes, each dose above
// 0 and at most kMaxDoseKg. The first rule broken is the reason, naming the component.
ComponentsReading ReadRecipeComponents(const std::vector<std::vector<JournalField>>& items);

// The components as those objects, and as one JSON array text (the order_start record's
// `components`); read back from that text, none when it is not whole.
std::vector<std::vector<JournalField>> ComponentFields(
    const std::vector<RecipeComponent>& components);
std::string ComponentsJson(const std::vector<RecipeComponent>& components);
std::optional<std::vector<RecipeComponent>> ComponentsFromJson(const std::string& json);

// Where a recipe order stands: the time the recipe is being made (1 for the first) and the
// component in it (1 for the first).
struct RecipeStep {
  std::int64_t run = 1;
  std::int64_t component = 1;
  bool operator==(const RecipeStep& o) const { return run == o.run && component == o.component; }
  bool operator!=(const RecipeStep& o) const { return !(*this == o); }
};

// How many times a recipe order makes its recipe, and how many components each time; 0
// components for an order whose recipe is not copied yet (or no recipe order).
std::int64_t RecipeRuns(const ProductionOrder& order);
std::int64_t ComponentCount(const ProductionOrder& order);
// Component `number` (1-based) of the order's recipe; none past the end.
const RecipeComponent* ComponentOf(const ProductionOrder& order, std::int64_t number);
// The component's dose in the order: the recipe's times the order's scale, to the
// microgram, so that 35,5 × 0,1 is 3,55 and not 3,5500000000000003.
double ComponentTargetKg(const ProductionOrder& order, std::int64_t number);
// Its tolerance in kilograms: a percentage of that dose, or the recipe's kilograms as they
// are (a scale makes the dose larger, not the scale's resolution).
double ComponentToleranceKg(const ProductionOrder& order, std::int64_t number);
// The step after `step`: the next component, or the next time's first; none after the last.
std::optional<RecipeStep> StepAfter(const ProductionOrder& order, const RecipeStep& step);

// A component's verdict: its batches' kilograms together against its dose ± tolerance, as a
// batch's is judged. None while a batch after a gap or unobserved is among them: what it
// weighed may be more than this component.
std::optional<BatchVerdict> JudgeComponent(double kg, bool flagged, double targetKg,
                                           double toleranceKg);

// "B: 2 из 3", with the time ("B: 2 из 3, замес 1 из 2") when the recipe is made more than
// once.
std::string ComponentStepText(const ProductionOrder& order, const RecipeStep& step);

}  // namespace ormik

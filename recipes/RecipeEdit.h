#pragma once

#include <optional>
#include <string>
#include <vector>

#include "JournalRecord.h"
#include "ProductionOrder.h"

namespace ormik {

// An edit of a recipe as the journal keeps it: what the recipe was and what it became.

// Every field that differs, old → new, in Russian: the name, then each component's name,
// dose and tolerance by its number ("компонент 2, доза: 35,5 → 36 кг"); a component added
// or taken out as a whole ("компонент 4: — → «C», 4,25 кг ± 0,1 кг"). A recipe made or
// deleted has every field from or to "—". Empty when nothing differs.
std::vector<std::string> RecipeChanges(const std::optional<OrderRecipe>& before,
                                       const std::optional<OrderRecipe>& after);

// The recipe_edit record's fields (the login follows, from whoever journals it): recipe,
// action (created, changed, deleted), changes (RecipeChanges joined by "; "), and before and
// after as their files' JSON (null for none).
std::vector<JournalField> RecipeEditFields(const std::optional<OrderRecipe>& before,
                                           const std::optional<OrderRecipe>& after);

// A recipe's dose or tolerance as a person reads and types it: to the microgram, as an order
// doses it, with no trailing zeros ("35,5", "12,0004"), so that an edit of any place shows.
std::string RecipeNumberText(double value);

// A component's dose and tolerance as a person reads them: "4,25 кг ± 0,1 кг", "120 кг ± 1 %".
std::string ComponentDoseText(const RecipeComponent& component);

}  // namespace ormik

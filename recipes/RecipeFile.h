#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "ProductionOrder.h"

namespace ormik {

// The most a recipe file may hold: anything larger is refused unread.
constexpr std::size_t kMaxRecipeFileBytes = 64 * 1024;

struct RecipeFileReading {
  std::optional<OrderRecipe> recipe;
  std::string error;  // why the file was refused, in Russian; empty when it was taken
};

// A recipe file's text: one JSON object of `id`, `name`, `components` (1 to 32 objects of
// `name`, `dose_kg` > 0, and `tolerance_kg` or `tolerance_pct`), every rule checked, the first one
// broken given as the reason. `fileName` is the file's name in the recipes folder: its id names it
// ("ID.json"), so that one id is one file.
RecipeFileReading ReadRecipeFile(const std::string& text, const std::string& fileName);

// The recipe as its file holds it, for the folder; ReadRecipeFile reads it back whole.
std::string RecipeFileText(const OrderRecipe& recipe);
// The file a recipe is kept in: "ID.json".
std::string RecipeFileName(const std::string& id);

}  // namespace ormik

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ormik {

// How far a batch's net may lie from the dose: in kilograms, or in percent of the dose.
struct Tolerance {
  enum class Unit : std::uint8_t { Kg, Percent };
  Unit unit = Unit::Kg;
  double value = 0.0;

  double KgAt(double doseKg) const { return unit == Unit::Kg ? value : doseKg * value / 100.0; }
};

// One component of a recipe: what goes on the scale, how much, how exactly.
struct RecipeComponent {
  std::string name;
  double doseKg = 0.0;
  Tolerance tolerance;
};

// A recipe: components dosed one after another on one scale, as an order copies it.
struct OrderRecipe {
  std::string id;
  std::string name;
  std::vector<RecipeComponent> components;  // 1 to kMaxRecipeComponents, in their order
};

constexpr std::size_t kMaxRecipeComponents = 32;

// One production order of one scale, as its file gives it: what to make, for whom, how much.
struct ProductionOrder {
  std::string id;  // unique per scale
  std::string product;
  std::string lot;
  double doseKg = 0.0;  // 0 for a recipe order: each component has its own
  // Exactly one of the two says when the order is done; for a recipe order `batches` is how
  // many times the recipe is made, and there is no `totalKg`.
  std::optional<std::int64_t> batches;
  std::optional<double> totalKg;
  Tolerance tolerance;   // unused by a recipe order
  std::string customer;  // empty when the file has none
  std::string note;
  bool autostart = false;  // started by itself when no order runs
  // The inbox file it came from (known once it is taken or started; not in the file).
  std::string file;
  // The five digits its start wrote as Доза; empty when Доза already held its dose (or a
  // recipe order, whose sequence writes each component's); none for an order started
  // before the console journaled it. Known once started; not in the file.
  std::optional<std::string> startDoseField;
  // A recipe order names its recipe in place of a dose and a tolerance, and the factor
  // every component's dose is multiplied by. The recipe itself is copied when the order
  // starts, so that a later edit never changes a running order: none while it waits.
  std::string recipeId;
  double scale = 1.0;
  std::optional<OrderRecipe> recipe;

  bool IsRecipe() const { return !recipeId.empty(); }
};

}  // namespace ormik

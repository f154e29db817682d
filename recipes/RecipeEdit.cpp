/*
 * Turns two states of a recipe, either of which may be absent, into the Russian list of changes
 * and the fields of a journal record. Values become text first, and they count as different only
 * when those texts differ. The change list is built by position, and the journal fields join it
 * into one string beside the action and both whole recipes. No state is kept between calls.
 */
#include "RecipeEdit.h"

#include <algorithm>

#include "DecimalText.h"
#include "JournalKinds.h"
#include "RecipeFile.h"

namespace ormik {

namespace {

constexpr char kNone[] = "—";

std::string ToleranceText(const Tolerance& t) {
  return "± " + RecipeNumberText(t.value) + (t.unit == Tolerance::Unit::Kg ? " кг" : " %");
}

std::string Whole(const RecipeComponent& c) {
  return "«" + c.name + "», " + ComponentDoseText(c);
}

void Differs(std::vector<std::string>& out, const std::string& what, const std::string& before,
             const std::string& after) {
  if (before != after) out.push_back(what + ": " + before + " → " + after);
}

}  // namespace

std::string RecipeNumberText(double value) {
  std::string text = DecimalText(value, 6);
  // Without a comma the zeros belong to the whole number: "120" must not shrink to "12".
  if (text.find(',') == std::string::npos) return text;
  // "35,500000" ends as "35,5"; "36,000000" is cut to "36," and then loses the comma too.
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == ',') text.pop_back();
  return text;
}

std::string ComponentDoseText(const RecipeComponent& component) {
  return RecipeNumberText(component.doseKg) + " кг " + ToleranceText(component.tolerance);
}

std::vector<std::string> RecipeChanges(const std::optional<OrderRecipe>& before,
                                       const std::optional<OrderRecipe>& after) {
  std::vector<std::string> changes;
  Differs(changes, "название", before ? "«" + before->name + "»" : kNone,
          after ? "«" + after->name + "»" : kNone);
  const std::size_t was = before ? before->components.size() : 0;
  const std::size_t is = after ? after->components.size() : 0;
  // Components are matched by number, not by name: when A, B, C becomes B, C, components 1 and 2
  // are reported as changed and component 3 as gone.
  for (std::size_t i = 0; i < std::max(was, is); ++i) {
    const std::string what = "компонент " + std::to_string(i + 1);
    if (i >= was || i >= is) {
      Differs(changes, what, i < was ? Whole(before->components[i]) : kNone,
              i < is ? Whole(after->components[i]) : kNone);
      continue;
    }
    const RecipeComponent& b = before->components[i];
    const RecipeComponent& a = after->components[i];
    Differs(changes, what + ", название", "«" + b.name + "»", "«" + a.name + "»");
    Differs(changes, what + ", доза", RecipeNumberText(b.doseKg) + " кг",
            RecipeNumberText(a.doseKg) + " кг");
    Differs(changes, what + ", допуск", ToleranceText(b.tolerance), ToleranceText(a.tolerance));
  }
  return changes;
}

std::vector<JournalField> RecipeEditFields(const std::optional<OrderRecipe>& before,
                                           const std::optional<OrderRecipe>& after) {
  std::string changes;
  for (const std::string& change : RecipeChanges(before, after)) {
    changes += (changes.empty() ? "" : "; ") + change;
  }
  const char* action = !before  ? recipe_action::kCreated
                       : !after ? recipe_action::kDeleted
                                : recipe_action::kChanged;
  const auto file = [](const std::optional<OrderRecipe>& r) {
    return r ? JournalValue(RecipeFileText(*r)) : JournalValue();
  };
  // A deleted recipe has no state after the edit, so its id comes from the one before.
  return {{"recipe", after    ? after->id
                     : before ? before->id
                              : std::string()},
          {"action", std::string(action)},
          {"changes", changes},
          {"before", file(before)},
          {"after", file(after)}};
}

}  // namespace ormik

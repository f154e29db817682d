/*
 * Reads the text of a recipe file into a recipe and writes a recipe back as such text. Reading
 * checks the size, the JSON shape, the key names, the single fields and then the components, and
 * returns at the first failure with only the error set. The recipe is handed over at the very end,
 * so a caller never gets a half-read one.
 */
#include "RecipeFile.h"

#include <vector>

#include "FieldRules.h"
#include "JournalJson.h"
#include "RecipeComponents.h"

namespace ormik {

namespace {

const std::vector<const char*> kKnownKeys = {"id", "name", "components"};
// Counted in bytes, not letters: a Cyrillic letter takes two in UTF-8, so 100 of them fill the
// limit.
constexpr std::size_t kMaxNameBytes = 200;

}  // namespace

std::string RecipeFileName(const std::string& id) {
  return id + ".json";
}

RecipeFileReading ReadRecipeFile(const std::string& text, const std::string& fileName) {
  RecipeFileReading reading;
  if (text.size() > kMaxRecipeFileBytes) {
    reading.error = "файл больше 64 КБ";
    return reading;
  }
  std::vector<JournalField> fields;
  std::vector<JsonObjectList> lists;
  // One item more than a recipe may hold: the count is told as the reason, not a parse
  // error.
  if (!ObjectFromJson(text, fields, lists, kMaxRecipeComponents + 1)) {
    reading.error =
        "файл не является JSON-объектом из строк, чисел и списка компонентов (не больше 32)";
    return reading;
  }
  for (const JsonObjectList& list : lists) {
    if (list.key != "components") {
      reading.error = "поле " + Quoted(list.key) + " не может быть списком";
      return reading;
    }
  }
  // Plain fields and lists are parsed apart; the list keys join the others here so that one check
  // sees every name.
  std::vector<JournalField> keys = fields;
  for (const JsonObjectList& list : lists) keys.push_back({list.key, JournalValue()});
  if (std::string error = KeysError(keys, kKnownKeys); !error.empty()) {
    reading.error = std::move(error);
    return reading;
  }
  OrderRecipe recipe;
  FieldReader read(fields);
  // A plain value under this key passes the name check; without this loop it would be reported
  // below as a missing field.
  for (const JournalField& field : fields) {
    if (field.key == "components") {
      reading.error = "поле «components» должно быть списком компонентов";
      return reading;
    }
  }
  const bool ok =
      read.Id("id", recipe.id) &&
      (RecipeFileName(recipe.id) == fileName ||
       read.Fail("рецепт «" + recipe.id + "» должен лежать в файле «" + RecipeFileName(recipe.id) +
                 "», а не «" + fileName + "»")) &&
      read.Text("name", true, recipe.name) &&
      (recipe.name.size() <= kMaxNameBytes || read.Fail("поле «name» длиннее 200 байт")) &&
      (!lists.empty() || read.Fail("нет поля «components»"));
  if (!ok) {
    reading.error = read.error();
    return reading;
  }
  ComponentsReading components = ReadRecipeComponents(lists.front().items);
  if (!components.error.empty()) {
    reading.error = std::move(components.error);
    return reading;
  }
  recipe.components = std::move(components.components);
  reading.recipe = std::move(recipe);
  return reading;
}

std::string RecipeFileText(const OrderRecipe& recipe) {
  std::string json = FieldsToJson({{"id", recipe.id}, {"name", recipe.name}});
  // Takes off the closing brace so that the list can join the same object; the brace returns after
  // it.
  json.pop_back();
  json += ",\n\"components\":" + ListToJson(ComponentFields(recipe.components)) + "}\n";
  return json;
}

}  // namespace ormik

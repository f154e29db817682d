/*
 * Turns an order file's text into a whole ProductionOrder or a single reason. ReadOrderFile checks
 * size, JSON form and keys in that order, then reads the fields shared by both sorts of order,
 * with ReadRecipePart or ReadDosePart in the middle. The order is built in a local and moved into
 * the result only after the whole chain has passed. The sequence of that chain decides which
 * reason a file with several faults gets.
 */
#include "OrderFile.h"

#include <vector>

#include "FieldRules.h"
#include "JournalJson.h"

namespace ormik {

namespace {

// A key read below must also stand here, or KeysError refuses the file before the key is looked
// at.
const std::vector<const char*> kKnownKeys = {
    "id",        "product",      "lot",           "dose_kg",  "batches",
    "total_kg",  "tolerance_kg", "tolerance_pct", "customer", "note",
    "autostart", "recipe",       "scale"};

// How many batches, and for a recipe how many times it is made, an order may plan.
constexpr std::int64_t kMaxBatches = 1000000;
// The most kilograms an order may plan.
constexpr double kMaxTotalKg = 1e9;
// FieldReader::Number checks only the sign and the upper bound, so ReadRecipePart compares with
// this one itself.
constexpr double kMinScale = 0.01;
constexpr double kMaxScale = 100.0;

// A recipe order: the recipe's id, how many times, and the scale; the doses and tolerances
// are the recipe's own, so none of the plain order's are taken.
bool ReadRecipePart(FieldReader& read, const std::vector<JournalField>& fields,
                    ProductionOrder& order) {
  // Looks at the key alone, so a forbidden field is refused whatever its value is.
  const auto has = [&fields](const char* key) {
    for (const JournalField& field : fields) {
      if (field.key == key) return true;
    }
    return false;
  };
  if (has("dose_kg")) return read.Fail("нужно ровно одно из полей «dose_kg» и «recipe»");
  if (has("total_kg")) {
    return read.Fail(
        "у заказа по рецепту нет поля «total_kg»: сколько раз сделать рецепт, "
        "говорит «batches»");
  }
  if (has("tolerance_kg") || has("tolerance_pct")) {
    return read.Fail(
        "у заказа по рецепту допуски заданы в компонентах рецепта: поля "
        "«tolerance_kg» и «tolerance_pct» не нужны");
  }
  std::optional<double> scale;
  if (!read.Id("recipe", order.recipeId) || !read.Whole("batches", kMaxBatches, order.batches) ||
      !read.Number("scale", false, kMaxScale, scale)) {
    return false;
  }
  // 0.005 passes Number and stops here; an absent scale skips the check and becomes 1.0 below.
  if (scale && *scale < kMinScale) return read.Fail("поле «scale» должно быть не меньше 0,01");
  // From here a recipe order has its batches set: left out, the recipe is made once.
  order.batches = order.batches.value_or(1);
  order.scale = scale.value_or(1.0);
  return true;
}

bool ReadDosePart(FieldReader& read, const std::vector<JournalField>& fields,
                  ProductionOrder& order) {
  // KeysError lets "scale" through because recipe orders use it, so a plain order has to refuse it
  // here.
  for (const JournalField& field : fields) {
    if (field.key == "scale") return read.Fail("поле «scale» бывает только у заказа по рецепту");
  }
  std::optional<double> dose;
  double tolerance = 0.0;
  bool inPercent = false;
  // Number returns true for an absent field, so the next operand catches a missing dose_kg; the
  // dereference of `dose` below relies on that.
  const bool ok = read.Number("dose_kg", false, kMaxDoseKg, dose) &&
                  (dose || read.Fail("нет поля «dose_kg»")) &&
                  read.Whole("batches", kMaxBatches, order.batches) &&
                  read.Number("total_kg", false, kMaxTotalKg, order.totalKg) &&
                  (order.batches.has_value() != order.totalKg.has_value() ||
                   read.Fail("нужно ровно одно из полей «batches» и «total_kg»")) &&
                  read.Tolerance(tolerance, inPercent);
  if (!ok) return false;
  order.doseKg = *dose;
  order.tolerance = {inPercent ? Tolerance::Unit::Percent : Tolerance::Unit::Kg, tolerance};
  return true;
}

}  // namespace

OrderFileReading ReadOrderFile(const std::string& text) {
  OrderFileReading reading;
  // A text of exactly 65536 bytes is still read; one byte more is refused before parsing.
  if (text.size() > kMaxOrderFileBytes) {
    reading.error = "файл больше 64 КБ";
    return reading;
  }
  std::vector<JournalField> fields;
  if (!FieldsFromJson(text, fields)) {
    reading.error = "файл не является JSON-объектом из строк, чисел и true/false";
    return reading;
  }
  if (std::string keys = KeysError(fields, kKnownKeys); !keys.empty()) {
    reading.error = std::move(keys);
    return reading;
  }
  bool byRecipe = false;
  // Found out before any reading, since "recipe" may stand anywhere in the object.
  for (const JournalField& field : fields) byRecipe = byRecipe || field.key == "recipe";
  ProductionOrder order;
  FieldReader read(fields);
  const bool ok =
      read.Id("id", order.id) && read.Text("product", true, order.product) &&
      read.Text("lot", true, order.lot) &&
      (byRecipe ? ReadRecipePart(read, fields, order) : ReadDosePart(read, fields, order)) &&
      read.Text("customer", false, order.customer) && read.Text("note", false, order.note) &&
      read.Flag("autostart", order.autostart);
  if (!ok) {
    reading.error = read.error();
    return reading;
  }
  reading.order = std::move(order);
  return reading;
}

}  // namespace ormik

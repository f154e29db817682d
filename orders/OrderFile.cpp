/*
 * Turns an order file's text into a ProductionOrder through checks that stop at the first failure.
 * Size is checked before parsing, then the flat JSON is split into fields, the keys are checked
 * for unknown and repeated names, and only then are values read by type through OrderFields. That
 * reader borrows the field list and keeps the one error text, so the list must outlive it. The
 * order is handed over only after the whole chain has passed; otherwise the reading carries just
 * the reason.
 */
#include "OrderFile.h"

#include <cmath>
#include <set>
#include <variant>
#include <vector>

#include "JournalJson.h"

namespace ormik {

namespace {

// A key read in ReadOrderFile must also be listed here, or KeysError refuses the file before its
// value is looked at.
const char* const kKnownKeys[] = {"id",       "product",  "lot",          "dose_kg",
                                  "batches",  "total_kg", "tolerance_kg", "tolerance_pct",
                                  "customer", "note",     "autostart"};

constexpr std::size_t kMaxIdBytes = 64;

// The id names the order's result file: no path, no hidden file, nothing a shell or a file
// system reads specially.
bool IsFileNameSafe(const std::string& id) {
  // The limit is in bytes, not letters: a Cyrillic letter takes two in UTF-8, so 32 of them fill
  // it.
  if (id.empty() || id.size() > kMaxIdBytes || id.front() == '.') return false;
  for (const char c : id) {
    const auto u = static_cast<unsigned char>(c);
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       c == '-' || c == '_' || c == '.';
    if (!plain && u < 0x80) return false;  // UTF-8 letters pass as they are
  }
  return true;
}

std::string Quoted(const std::string& key) {
  return "«" + key + "»";
}

// Gives the first match, which KeysError has already made the only one. The pointer leads into the
// list itself and is null when the key is absent.
const JournalValue* Find(const std::vector<JournalField>& fields, const char* key) {
  for (const JournalField& field : fields) {
    if (field.key == key) return &field.value;
  }
  return nullptr;
}

// Takes either numeric alternative, so a whole 12 serves as well as 12.5. Other types give
// nothing, and so do infinity and NaN.
std::optional<double> NumberOf(const JournalValue& value) {
  if (const auto* whole = std::get_if<std::int64_t>(&value)) return static_cast<double>(*whole);
  if (const auto* real = std::get_if<double>(&value)) {
    if (std::isfinite(*real)) return *real;
  }
  return std::nullopt;
}

// Reads the fields in turn; the first rule broken is the reason given.
class OrderFields {
 public:
  explicit OrderFields(const std::vector<JournalField>& fields) : fields_(fields) {}

  const std::string& error() const { return error_; }

  bool Text(const char* key, bool required, std::string& out) {
    const JournalValue* value = Find(fields_, key);
    // An absent optional text is a success and leaves `out` as it was, so the order keeps its
    // default.
    if (!value) return !required || Fail("нет поля " + Quoted(key));
    const auto* text = std::get_if<std::string>(value);
    if (!text || (required && text->empty())) {
      return Fail("поле " + Quoted(key) + " должно быть " +
                  (required ? "непустой строкой" : "строкой"));
    }
    out = *text;
    return true;
  }

  // A number above zero, or at least zero when `zeroAllowed`; absent is no error here.
  bool Number(const char* key, bool zeroAllowed, std::optional<double>& out) {
    const JournalValue* value = Find(fields_, key);
    if (!value) return true;
    const std::optional<double> number = NumberOf(*value);
    // A dose_kg of 0 fails here, while a tolerance_kg of 0 passes because its caller allows zero.
    if (!number || (zeroAllowed ? *number < 0.0 : *number <= 0.0)) {
      return Fail("поле " + Quoted(key) + " должно быть числом " +
                  (zeroAllowed ? "не меньше 0" : "больше 0"));
    }
    out = number;
    return true;
  }

  bool Whole(const char* key, std::optional<std::int64_t>& out) {
    const JournalValue* value = Find(fields_, key);
    if (!value) return true;
    // Only the integer alternative is accepted: a count of 2.5 is refused, not cut to 2.
    const auto* whole = std::get_if<std::int64_t>(value);
    if (!whole || *whole < 1)
      return Fail("поле " + Quoted(key) + " должно быть целым числом не меньше 1");
    out = *whole;
    return true;
  }

  bool Flag(const char* key, bool& out) {
    const JournalValue* value = Find(fields_, key);
    if (!value) return true;
    const auto* flag = std::get_if<bool>(value);
    if (!flag) return Fail("поле " + Quoted(key) + " должно быть true или false");
    out = *flag;
    return true;
  }

  // Returns false so that a check can end with it: `dose || read.Fail(...)` stores the reason and
  // breaks the && chain in one expression.
  bool Fail(std::string reason) {
    error_ = std::move(reason);
    return false;
  }

 private:
  const std::vector<JournalField>& fields_;
  std::string error_;
};

// Every key known and none twice.
std::string KeysError(const std::vector<JournalField>& fields) {
  std::set<std::string> seen;
  for (const JournalField& field : fields) {
    bool known = false;
    for (const char* key : kKnownKeys) known = known || field.key == key;
    if (!known) return "неизвестное поле " + Quoted(field.key);
    if (!seen.insert(field.key).second) return "поле " + Quoted(field.key) + " повторяется";
  }
  return {};
}

}  // namespace

OrderFileReading ReadOrderFile(const std::string& text) {
  OrderFileReading reading;
  if (text.size() > kMaxOrderFileBytes) {
    reading.error = "файл больше 64 КБ";
    return reading;
  }
  std::vector<JournalField> fields;
  if (!FieldsFromJson(text, fields)) {
    reading.error = "файл не является JSON-объектом из строк, чисел и true/false";
    return reading;
  }
  if (std::string keys = KeysError(fields); !keys.empty()) {
    reading.error = std::move(keys);
    return reading;
  }
  ProductionOrder order;
  OrderFields read(fields);
  std::optional<double> dose, total, toleranceKg, tolerancePct;
  // The order of the chain decides which reason is reported, and later checks lean on earlier
  // reads: the id is read before its characters are checked, and both fields of a pair before
  // has_value() compares them. Equal has_value() means both or neither were given, and either case
  // is refused.
  const bool ok = read.Text("id", true, order.id) &&
                  (IsFileNameSafe(order.id) ||
                   read.Fail("поле «id» может содержать только буквы, цифры, «-», «_» и «.», "
                             "не начинаться с точки и быть не длиннее 64 байт")) &&
                  read.Text("product", true, order.product) && read.Text("lot", true, order.lot) &&
                  read.Number("dose_kg", false, dose) &&
                  (dose || read.Fail("нет поля «dose_kg»")) &&
                  read.Whole("batches", order.batches) && read.Number("total_kg", false, total) &&
                  (order.batches.has_value() != total.has_value() ||
                   read.Fail("нужно ровно одно из полей «batches» и «total_kg»")) &&
                  read.Number("tolerance_kg", true, toleranceKg) &&
                  read.Number("tolerance_pct", true, tolerancePct) &&
                  (toleranceKg.has_value() != tolerancePct.has_value() ||
                   read.Fail("нужно ровно одно из полей «tolerance_kg» и «tolerance_pct»")) &&
                  read.Text("customer", false, order.customer) &&
                  read.Text("note", false, order.note) && read.Flag("autostart", order.autostart);
  if (!ok) {
    reading.error = read.error();
    return reading;
  }
  // Safe to dereference only after the chain, which fails when dose_kg is absent.
  order.doseKg = *dose;
  order.totalKg = total;
  // Exactly one tolerance is set by now, so when the kilograms are absent the percent is there.
  order.tolerance = toleranceKg ? Tolerance{Tolerance::Unit::Kg, *toleranceKg}
                                : Tolerance{Tolerance::Unit::Percent, *tolerancePct};
  reading.order = std::move(order);
  return reading;
}

}  // namespace ormik

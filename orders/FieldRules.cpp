/*
 * Takes typed values out of a flat list of JSON fields and turns the first broken rule into a
 * Russian reason. KeysError has to run before a FieldReader is used, because Find returns the
 * first field with a key and would hide a repeated one. The reading methods return false on
 * failure, so a caller can chain them with && and then take the reason from error(). An absent
 * optional field returns true and leaves the caller's variable as it was.
 */
#include "FieldRules.h"

#include <cmath>
#include <set>
#include <variant>

#include "DecimalText.h"

namespace ormik {

namespace {

// A number may be held as whole or real, so both are taken here. Other types and non-finite values
// give nothing, which Number refuses.
std::optional<double> NumberOf(const JournalValue& value) {
  if (const auto* whole = std::get_if<std::int64_t>(&value)) return static_cast<double>(*whole);
  if (const auto* real = std::get_if<double>(&value)) {
    if (std::isfinite(*real)) return *real;
  }
  return std::nullopt;
}

// 99999 and 100 as a person reads them.
std::string Bound(double max) {
  // Only a whole bound takes the integer path, and it must fit std::int64_t for the cast to hold.
  return max == std::floor(max) ? std::to_string(static_cast<std::int64_t>(max))
                                : DecimalText(max, 2);
}

}  // namespace

bool IsFileNameSafe(const std::string& id) {
  // The limit is in bytes: 64 Latin letters fit, but only 32 Cyrillic ones. Refusing a leading dot
  // also rules out "." and "..".
  if (id.empty() || id.size() > kMaxIdBytes || id.front() == '.') return false;
  for (const char c : id) {
    // Where char is signed, a UTF-8 byte such as 0xD0 would be negative, fall below 0x80 and be
    // refused without this cast.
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

std::string KeysError(const std::vector<JournalField>& fields,
                      const std::vector<const char*>& known) {
  std::set<std::string> seen;
  for (const JournalField& field : fields) {
    bool isKnown = false;
    for (const char* key : known) isKnown = isKnown || field.key == key;
    if (!isKnown) return "неизвестное поле " + Quoted(field.key);
    if (!seen.insert(field.key).second) return "поле " + Quoted(field.key) + " повторяется";
  }
  return {};
}

// The list is held by reference, not copied, so it must outlive the reader.
FieldReader::FieldReader(const std::vector<JournalField>& fields, std::string whose)
    : fields_(fields), whose_(std::move(whose)) {}

const JournalValue* FieldReader::Find(const char* key) const {
  for (const JournalField& field : fields_) {
    if (field.key == key) return &field.value;
  }
  return nullptr;
}

bool FieldReader::Text(const char* key, bool required, std::string& out) {
  const JournalValue* value = Find(key);
  if (!value) return !required || Fail("нет поля " + Quoted(key));
  const auto* text = std::get_if<std::string>(value);
  if (!text || (required && text->empty())) {
    return Fail("поле " + Quoted(key) + " должно быть " +
                (required ? "непустой строкой" : "строкой"));
  }
  out = *text;
  return true;
}

bool FieldReader::Id(const char* key, std::string& out) {
  // Text fills `out` before the name is checked, so after a false it may hold the refused id.
  return Text(key, true, out) &&
         (IsFileNameSafe(out) ||
          Fail("поле " + Quoted(key) +
               " может содержать только буквы, цифры, «-», «_» и «.», не начинаться с точки и "
               "быть не длиннее 64 байт"));
}

bool FieldReader::Number(const char* key, bool zeroAllowed, double max,
                         std::optional<double>& out) {
  const JournalValue* value = Find(key);
  if (!value) return true;
  const std::optional<double> number = NumberOf(*value);
  // A zero dose_kg stops here, while a zero tolerance_kg passes.
  if (!number || (zeroAllowed ? *number < 0.0 : *number <= 0.0)) {
    return Fail("поле " + Quoted(key) + " должно быть числом " +
                (zeroAllowed ? "не меньше 0" : "больше 0"));
  }
  if (*number > max) return Fail("поле " + Quoted(key) + " должно быть не больше " + Bound(max));
  out = number;
  return true;
}

bool FieldReader::Whole(const char* key, std::int64_t max, std::optional<std::int64_t>& out) {
  const JournalValue* value = Find(key);
  if (!value) return true;
  const auto* whole = std::get_if<std::int64_t>(value);
  // A value held as a double is refused even when it has no fraction.
  if (!whole || *whole < 1)
    return Fail("поле " + Quoted(key) + " должно быть целым числом не меньше 1");
  if (*whole > max)
    return Fail("поле " + Quoted(key) + " должно быть не больше " + Bound(double(max)));
  out = *whole;
  return true;
}

bool FieldReader::Flag(const char* key, bool& out) {
  const JournalValue* value = Find(key);
  if (!value) return true;
  const auto* flag = std::get_if<bool>(value);
  if (!flag) return Fail("поле " + Quoted(key) + " должно быть true или false");
  out = *flag;
  return true;
}

bool FieldReader::Tolerance(double& value, bool& inPercent) {
  std::optional<double> kg, pct;
  // Both are read first, so a value out of range is reported before the rule that exactly one be
  // given. The equality below catches both present and both absent.
  if (!Number("tolerance_kg", true, kMaxDoseKg, kg) || !Number("tolerance_pct", true, 100.0, pct))
    return false;
  if (kg.has_value() == pct.has_value())
    return Fail("нужно ровно одно из полей «tolerance_kg» и «tolerance_pct»");
  inPercent = pct.has_value();
  value = kg ? *kg : *pct;
  return true;
}

bool FieldReader::Fail(const std::string& reason) {
  error_ = whose_ + reason;
  return false;
}

}  // namespace ormik

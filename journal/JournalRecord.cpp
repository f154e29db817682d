/*
 * Looks up and changes a record's fields, which sit in a plain list because their order matters.
 * The typed getters all go through Find and then check the type held, so a null field reads the
 * same as a missing one.
 */
#include "JournalRecord.h"

#include <algorithm>

namespace ormik {

// The first match wins. The pointer goes stale once a field is added.
const JournalValue* JournalRecord::Find(const std::string& key) const {
  for (const JournalField& field : fields) {
    if (field.key == key) return &field.value;
  }
  return nullptr;
}

std::optional<double> JournalRecord::Number(const std::string& key) const {
  const JournalValue* v = Find(key);
  if (!v) return std::nullopt;
  if (const auto* d = std::get_if<double>(v)) return *d;
  if (const auto* i = std::get_if<std::int64_t>(v)) return static_cast<double>(*i);
  return std::nullopt;
}

std::optional<std::int64_t> JournalRecord::Integer(const std::string& key) const {
  const JournalValue* v = Find(key);
  if (!v) return std::nullopt;
  if (const auto* i = std::get_if<std::int64_t>(v)) return *i;
  // The fraction is cut off, not rounded: 2.9 gives 2.
  if (const auto* d = std::get_if<double>(v)) return static_cast<std::int64_t>(*d);
  return std::nullopt;
}

std::string JournalRecord::Text(const std::string& key) const {
  const JournalValue* v = Find(key);
  if (!v) return {};
  if (const auto* s = std::get_if<std::string>(v)) return *s;
  return {};
}

bool JournalRecord::Flag(const std::string& key) const {
  const JournalValue* v = Find(key);
  if (!v) return false;
  if (const auto* b = std::get_if<bool>(v)) return *b;
  return false;
}

// A replaced field keeps its place in the order.
void JournalRecord::Set(const std::string& key, JournalValue value) {
  for (JournalField& field : fields) {
    if (field.key == key) {
      field.value = std::move(value);
      return;
    }
  }
  fields.push_back({key, std::move(value)});
}

void JournalRecord::SetAfter(const std::string& after, const std::string& key, JournalValue value) {
  if (Find(key) != nullptr) {
    Set(key, std::move(value));
    return;
  }
  auto at = std::find_if(fields.begin(), fields.end(),
                         [&after](const JournalField& field) { return field.key == after; });
  // When `after` is missing, the end is already the place to insert and must not be stepped past.
  if (at != fields.end()) ++at;
  fields.insert(at, {key, std::move(value)});
}

}  // namespace ormik

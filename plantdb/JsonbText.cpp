/*
 * Prepares journal texts for PostgreSQL: one function decides whether a record's fields can go in
 * as jsonb, the other packs many texts into one array literal.
 */
#include "JsonbText.h"

#include "JournalJson.h"

namespace ormik {

std::optional<std::string> JsonbText(const std::string& fields) {
  std::vector<JournalField> parsed;
  if (!FieldsFromJson(fields, parsed)) return std::nullopt;
  if (fields.find("\\u0000") != std::string::npos) return std::nullopt;
  return fields;
}

std::string TextArrayLiteral(const std::vector<std::optional<std::string>>& elements) {
  std::string out = "{";
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) out += ',';
    // Unquoted, NULL is a null element; in quotes it would be a text.
    if (!elements[i]) {
      out += "NULL";
      continue;
    }
    out += '"';
    for (const char c : *elements[i]) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  out += '}';
  return out;
}

}  // namespace ormik

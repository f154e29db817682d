#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ormik {

// The text a record's `data` (jsonb) is made of: its fields' text when the journal's own
// reader reads it and it holds nothing jsonb refuses (the escaped NUL, \u0000). Nothing
// otherwise: the record is then stored with data NULL rather than not at all, its fields'
// text as it is.
std::optional<std::string> JsonbText(const std::string& fields);

// A PostgreSQL array literal of texts ("{\"a\",NULL}"), each element quoted.
std::string TextArrayLiteral(const std::vector<std::optional<std::string>>& elements);

}  // namespace ormik

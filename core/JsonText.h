#pragma once

#include <cstdint>
#include <string>

namespace ormik {

// Pieces of JSON text, the same in every locale.
void AppendJsonString(std::string& out, const std::string& text);
// Shortest text that reads back to the same double; not finite becomes null.
void AppendJsonNumber(std::string& out, double value);
void AppendJsonNumber(std::string& out, std::int64_t value);

}  // namespace ormik

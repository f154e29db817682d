#include "JournalJson.h"

#include <charconv>
#include <cmath>

namespace ormik {

namespace {

void AppendString(std::string& out, const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (u < 0x20) {
          out += "\\u00";
          out += kHex[u >> 4];
          out += kHex[u & 0x0F];
        } else {
          out += c;  // UTF-8 passes through as it is
        }
    }
  }
  out += '"';
}

template <typename Number>
void AppendNumber(std::string& out, Number value) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) {
    out += "null";
    return;
  }
  out.append(buffer, end);
}

void AppendValue(std::string& out, const JournalValue& value) {
  if (std::holds_alternative<bool>(value)) {
    out += std::get<bool>(value) ? "true" : "false";
  } else if (std::holds_alternative<std::int64_t>(value)) {
    AppendNumber(out, std::get<std::int64_t>(value));
  } else if (std::holds_alternative<double>(value)) {
    const double d = std::get<double>(value);
    if (!std::isfinite(d)) {
      out += "null";
      return;
    }
    const auto before = out.size();
    AppendNumber(out, d);
    // A whole double keeps a fraction mark so that it reads back as a real number.
    if (out.find_first_of(".en", before) == std::string::npos) out += ".0";
  } else if (std::holds_alternative<std::string>(value)) {
    AppendString(out, std::get<std::string>(value));
  } else {
    out += "null";
  }
}

}  // namespace

std::string FieldsToJson(const std::vector<JournalField>& fields) {
  std::string out = "{";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    AppendString(out, fields[i].key);
    out += ':';
    AppendValue(out, fields[i].value);
  }
  out += '}';
  return out;
}

}  // namespace ormik

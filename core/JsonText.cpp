/*
 * Appends JSON strings and numbers to the caller's text; std::to_chars writes the numbers, so no
 * locale can change their separators.
 */
#include "JsonText.h"

#include <charconv>
#include <cmath>

namespace ormik {

void AppendJsonString(std::string& out, const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    // Plain char may be signed, and a UTF-8 byte would then be negative, compare below 0x20 and be
    // escaped.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20) {
      out += "\\u00";
      // The high and low halves each give one hex digit: byte 0x1F ends in "1f".
      out += kHex[u >> 4];
      out += kHex[u & 0x0F];
    } else {
      out += c;  // UTF-8 passes through
    }
  }
  out += '"';
}

void AppendJsonNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, ec == std::errc() ? end : buffer);
}

void AppendJsonNumber(std::string& out, std::int64_t value) {
  char buffer[24];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, ec == std::errc() ? end : buffer);
}

}  // namespace ormik

/*
 * Converts between numbers and text with std::from_chars and std::to_chars, which ignore the
 * locale.
 */
#include "SimNumber.h"

#include <array>
#include <charconv>
#include <cmath>

namespace ormik::sim {

bool ParseNonNegative(const std::string& text, double& value) {
  std::string c = text;
  for (char& ch : c) {
    if (ch == ',') ch = '.';
  }
  // from_chars would read "-0" as a valid zero, so signs are refused beforehand.
  if (c.empty() || c[0] == '+' || c[0] == '-') return false;
  double parsed = 0.0;
  const auto result = std::from_chars(c.data(), c.data() + c.size(), parsed);
  // The whole text must be used: "12.5" passes, "12.5kg" does not. isfinite() refuses "inf" and
  // "nan", which from_chars accepts.
  if (result.ec != std::errc() || result.ptr != c.data() + c.size() || !std::isfinite(parsed)) {
    return false;
  }
  value = parsed;
  return true;
}

std::string FixedText(double value, int decimals) {
  // The largest double has 309 digits before the point, which leaves ample room for a few
  // decimals.
  std::array<char, 400> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, decimals);
  return std::string(buffer.data(), result.ptr);
}

std::string ZeroPaddedFixed(double value, int width, int decimals, char separator) {
  std::string text = FixedText(value, decimals);
  for (char& ch : text) {
    if (ch == '.') ch = separator;
  }
  const std::size_t signs = !text.empty() && text[0] == '-' ? 1 : 0;
  // Zeros go after the sign: -1.5 with width 6 and one decimal becomes "-001.5".
  if (static_cast<int>(text.size()) < width) text.insert(signs, width - text.size(), '0');
  return text;
}

}  // namespace ormik::sim

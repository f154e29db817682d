/*
 * Parses numbers written with a decimal comma and formats doubles back into such text. StrToFloat
 * checks the whole grammar itself before std::from_chars converts, so words like "inf" or "nan",
 * which from_chars would take, are refused. Both parsers report through Fail, which quotes the
 * text as given, and ShownNumber turns that exception into an empty optional.
 */
#include "DecimalText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <utility>

#include "TextTrim.h"

namespace ormik {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

[[noreturn]] void Fail(const std::string& text, const char* what) {
  throw ConvertError("'" + text + "' " + what);
}

}  // namespace

double StrToFloat(const std::string& text) {
  static constexpr const char* kNotReal = "не является правильным вещественным числом";
  const std::string t = Trimmed(text);
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  // Digits on both sides of the comma are counted together: ",5" and "5," pass, a lone "," does
  // not.
  int mantissaDigits = 0;
  while (i < t.size() && IsDigit(t[i])) ++i, ++mantissaDigits;
  if (i < t.size() && t[i] == ',') {
    ++i;
    while (i < t.size() && IsDigit(t[i])) ++i, ++mantissaDigits;
  }
  if (mantissaDigits == 0) Fail(text, kNotReal);
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    int exponentDigits = 0;
    while (i < t.size() && IsDigit(t[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) Fail(text, kNotReal);
  }
  // Leftovers end here, such as a point, an inner space or the second comma of "1,2,3".
  if (i != t.size()) Fail(text, kNotReal);

  // from_chars is locale-independent and rounds correctly; it wants a point and no '+'.
  std::string c = t[0] == '+' ? t.substr(1) : t;
  for (char& ch : c) {
    if (ch == ',') ch = '.';
  }
  double value = 0.0;
  const auto result = std::from_chars(c.data(), c.data() + c.size(), value);
  // "1e999" passes the grammar but is out of range, which from_chars reports in ec.
  if (result.ec != std::errc() || result.ptr != c.data() + c.size() || !std::isfinite(value)) {
    Fail(text, kNotReal);
  }
  return value;
}

std::int32_t StrToInt(const std::string& text) {
  static constexpr const char* kNotInteger = "не является правильным целым числом";
  const std::string t = Trimmed(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  if (i == t.size()) Fail(text, kNotInteger);
  std::int64_t value = 0;
  for (; i < t.size(); ++i) {
    if (!IsDigit(t[i])) Fail(text, kNotInteger);
    value = value * 10 + (t[i] - '0');
    // The bound is 2147483648, one above the maximum, because a minus may still make it fit.
    // Testing at each digit also keeps a long run of digits from overflowing the 64-bit value.
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
      Fail(text, kNotInteger);
    }
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) Fail(text, kNotInteger);
  return static_cast<std::int32_t>(value);
}

std::string FormatFixed(double value, int width, int decimals) {
  // The largest double has 309 digits before the point, which leaves room for a sign, the point
  // and 89 decimals.
  std::array<char, 400> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, decimals);
  std::string text = WithDecimalComma(std::string(buffer.data(), result.ptr));
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string DecimalText(double value, int decimals) {
  if (!std::isfinite(value)) return {};
  char buffer[64];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  // Fixed notation of a huge value does not fit 64 characters (1e80 needs 81 digits before the
  // point), and the text is then empty as well.
  if (ec != std::errc()) return {};
  std::string text(buffer, end);
  // -0.0004 with three decimals comes out as "-0.000"; no other digit is left, so the sign goes.
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return WithDecimalComma(std::move(text));
}

std::string WithDecimalComma(std::string text) {
  for (char& c : text) {
    if (c == '.') c = ',';
  }
  return text;
}

std::optional<double> ShownNumber(const std::string& text) {
  try {
    // "1.234,5" ends up with two commas and so gives no number.
    return StrToFloat(WithDecimalComma(text));
  } catch (const ConvertError&) {
    return std::nullopt;
  }
}

int PlacesAfterComma(const std::string& text) {
  const std::size_t comma = text.find(',');
  // Every character after the first comma counts, trailing spaces included.
  return comma == std::string::npos ? 0 : static_cast<int>(text.size() - comma - 1);
}

}  // namespace ormik

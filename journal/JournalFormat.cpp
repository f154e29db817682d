/*
 * Turns journal values into text for a person. Fixed-decimal numbers are formatted by DecimalText,
 * then grouped or signed by editing that text; dates are cut out of the moment's ISO text. Stored
 * values that cannot be used give a default or the original text, so a reader can still show the
 * record.
 */
#include "JournalFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "DecimalText.h"
#include "JournalTime.h"

namespace ormik {

std::string GroupedText(double value, int decimals) {
  std::string text = DecimalText(value, decimals);
  const std::size_t digits = text.find_first_of("0123456789");
  if (digits == std::string::npos) return text;
  std::size_t end = text.find(',');
  if (end == std::string::npos) end = text.size();
  static const std::string kNoBreakSpace = "\u00a0";
  // Going from the comma leftwards keeps the positions still to be visited valid. For 1234567,500
  // the spaces go in at 4, then at 1; 123 gets none, as `at` must lie more than three digits past
  // the first.
  for (std::size_t at = end; at > digits + 3; at -= 3) text.insert(at - 3, kNoBreakSpace);
  return text;
}

const char* PluralForm(std::int64_t count, const char* one, const char* few, const char* many) {
  // The remainder is taken before the sign is dropped, so the lowest 64-bit value cannot overflow.
  // 111 gives 11 and takes `many`, while 121 gives 21 and takes `one`.
  const std::int64_t n = count < 0 ? -(count % 100) : count % 100;
  if (n >= 11 && n <= 14) return many;
  switch (n % 10) {
    case 1:
      return one;
    case 2:
    case 3:
    case 4:
      return few;
    default:
      return many;
  }
}

std::string CountText(std::int64_t count, const char* one, const char* few, const char* many) {
  return std::to_string(count) + ' ' + PluralForm(count, one, few, many);
}

int KgPlaces(const JournalRecord& record) {
  // More places than any controller field holds is no record this program wrote.
  constexpr std::int64_t kMostPlaces = 6;
  const auto places = record.Integer("decimals");
  // A count out of range is replaced, not clamped: 7 gives 3 places, not 6.
  if (!places || *places < 0 || *places > kMostPlaces) return kDefaultKgPlaces;
  return static_cast<int>(*places);
}

int ParamPlaces(const JournalRecord& record, const std::string& textKey) {
  const std::string text = record.Text(textKey);
  if (text.find_first_of("0123456789") == std::string::npos) return kDefaultKgPlaces;
  return PlacesAfterComma(text);
}

std::string KgText(double kg, int places) {
  return DecimalText(kg, places);
}

std::string TonnesText(double tonnes) {
  return DecimalText(tonnes, 3);
}

std::string SignedText(double value, int decimals) {
  std::string text = DecimalText(value, decimals);
  // The sign is judged on the formatted text, after rounding, not on `value`.
  if (!text.empty() && text[0] != '-') text.insert(text.begin(), '+');
  return text;
}

std::string DateText(const WallTime& at) {
  // The date's digits come from the same civil calendar the journal's times are written in.
  const std::string iso = LocalIsoText(at);  // yyyy-MM-ddTHH:mm:ss.zzz+hh:mm
  std::string text;
  text.reserve(10);
  text.append(iso, 8, 2);
  text += '.';
  text.append(iso, 5, 2);
  text += '.';
  text.append(iso, 0, iso.find('-', 1));
  return text;
}

std::string DateTimeText(const WallTime& at) {
  return DateText(at) + ' ' + TimeOfDayText(at);
}

std::string IsoFieldText(const std::string& iso) {
  const auto at = ParseLocalIsoText(iso);
  return at ? DateTimeText(*at) : iso;
}

std::string ValueText(const JournalValue& value) {
  if (const auto* b = std::get_if<bool>(&value)) return *b ? "да" : "нет";
  if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value)) {
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // in any locale: 0.1 becomes 0,1.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *d);
    return ec == std::errc() ? WithDecimalComma(std::string(buffer, end)) : std::string();
  }
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  return {};
}

}  // namespace ormik

#include "ParamEntryText.h"

#include "DecimalText.h"

namespace ormik {
namespace {

constexpr std::size_t kFieldSize = 5;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsSeparator(char c) {
  return c == '.' || c == ',';
}

}  // namespace

std::optional<int> ParamFieldDecimals(std::int32_t decScale, bool whole) {
  if (whole || decScale == 1) return 0;
  // The same rule that places the panel's comma: after the first j characters for which
  // DecScale / 10^j is 1.
  std::int32_t power = 1;
  for (int j = 1; j <= static_cast<int>(kFieldSize); ++j) {
    power *= 10;
    if (decScale / power == 1) return static_cast<int>(kFieldSize) - j;
  }
  return std::nullopt;
}

ParamEntry ReadParamEntry(const std::string& typed, std::optional<int> decimals) {
  std::string whole;
  std::string fraction;
  bool separatorSeen = false;
  std::string before;  // the text before a refused character, spaces left out
  for (const char c : typed) {
    if (c == ' ') continue;
    if (IsDigit(c)) {
      (separatorSeen ? fraction : whole) += c;
    } else if (IsSeparator(c) && !decimals) {
      // The comma's place is not known yet: the separator is passed over.
    } else if (IsSeparator(c) && !separatorSeen) {
      separatorSeen = true;
    } else {
      return {EntryVerdict::BadCharacter, before};
    }
    before += c;
  }
  if (whole.empty() && fraction.empty()) return {EntryVerdict::Empty, {}};

  std::string digits = whole;
  if (separatorSeen) {
    const auto places = static_cast<std::size_t>(*decimals);
    if (fraction.size() > places) {
      if (fraction.find_first_not_of('0', places) != std::string::npos) {
        return {EntryVerdict::LostDigit, {}};
      }
      fraction.resize(places);
    }
    fraction.append(places - fraction.size(), '0');
    digits += fraction;
  }
  if (digits.size() > kFieldSize && digits.find_first_not_of('0') < digits.size() - kFieldSize) {
    return {EntryVerdict::TooLong, {}};
  }
  return {EntryVerdict::Accepted, digits};
}

std::string FieldNumberText(const std::string& field, int decimals) {
  const std::size_t places = decimals > 0 ? static_cast<std::size_t>(decimals) : 0;
  const std::size_t wholeSize = field.size() > places ? field.size() - places : 0;
  std::string whole = field.substr(0, wholeSize);
  const std::size_t first = whole.find_first_not_of('0');
  whole = first == std::string::npos ? "0" : whole.substr(first);
  return places == 0 ? whole : whole + "," + field.substr(wholeSize);
}

std::optional<double> FieldValue(const std::string& field, int decimals) {
  if (field.size() != kFieldSize || field.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  // One division by an exact power of ten: the nearest double to the number meant.
  double scale = 1.0;
  for (int i = 0; i < decimals; ++i) scale *= 10.0;
  return StrToInt(field) / scale;
}

}  // namespace ormik

#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ormik {

// What the operator typed into the parameter edit, read as the five-digit field the
// controller receives. Pure: the console decides what to do with the verdict.

// How many of the field's five digits stand after its comma: the value panel puts the comma
// after k characters when the weight has k decimals (DecScale = 10^k). A whole parameter
// (Предел) has none. Nothing when the comma's place is not known: no weight read yet.
std::optional<int> ParamFieldDecimals(std::int32_t decScale, bool whole);

enum class EntryVerdict : std::uint8_t {
  Accepted,      // digits: the field's digits, zeros in front allowed
  Empty,         // no digit typed
  BadCharacter,  // digits: the text before it, to put back in the edit
  TooLong,       // more significant digits than the field holds
  LostDigit,     // a non-zero digit after the comma that the field has no place for
};

struct ParamEntry {
  EntryVerdict verdict = EntryVerdict::Empty;
  std::string digits;
};

// Spaces are passed over. A point or a comma places the decimals when `decimals` is known
// ("1.5" with two places gives 150; "100,000" gives 10000, only zeros being dropped) and is
// passed over when it is not. Digits alone are taken as they are: "150" stays 150.
ParamEntry ReadParamEntry(const std::string& typed, std::optional<int> decimals);

// The field as a person reads the number: "00150" with two places is "1,50", "00500"
// whole is "500".
std::string FieldNumberText(const std::string& field, int decimals);
// The field's value, or nothing when it is not five digits.
std::optional<double> FieldValue(const std::string& field, int decimals);

}  // namespace ormik

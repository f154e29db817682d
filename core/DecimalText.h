#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace ormik {

// A text that should have been a number was not. The message names the text.
class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Numbers are read and written with "," as the decimal separator, whatever the
// process locale says: the controller's fields and the operator's panels use it.

// Optional spaces, an optional sign, digits with at most one ",", an optional exponent.
// Throws ConvertError on anything else, including an empty text.
double StrToFloat(const std::string& text);

// Optional spaces, an optional sign and decimal digits within the 32-bit signed range.
std::int32_t StrToInt(const std::string& text);

// Fixed-point with `decimals` digits, right-aligned in at least `width` characters.
std::string FormatFixed(double value, int width, int decimals);

// Fixed decimals with a decimal comma, for a person: DecimalText(1234.5, 3) == "1234,500",
// never "-0,000"; empty for a value that is not finite.
std::string DecimalText(double value, int decimals);

// The text with every "." made a ",": a number written by the C++ library, for a person.
std::string WithDecimalComma(std::string text);

// A panel's or field's text as a number when it reads as one ("   10,000", "000,10", and
// "10.00" with a point); none otherwise.
std::optional<double> ShownNumber(const std::string& text);

// The places after the comma in a number's text: PlacesAfterComma("12,50") == 2, 0 for a
// text without a comma.
int PlacesAfterComma(const std::string& text);

}  // namespace ormik

#pragma once

#include <string>

namespace ormik::sim {

// Number text of the simulator, the same in every locale: the operators' machines run a
// Russian one, under which the C library would write and read "12,5".

// A number of at least 0, with "." or "," as its separator; false for anything else.
bool ParseNonNegative(const std::string& text, double& value);

// Fixed-point with `decimals` places and `separator`, zero-padded after any sign to
// `width` characters (as the controller pads its fields).
std::string ZeroPaddedFixed(double value, int width, int decimals, char separator);

// Fixed-point with `decimals` places and a point, for the operator's status line.
std::string FixedText(double value, int decimals);

}  // namespace ormik::sim

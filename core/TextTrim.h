#pragma once

#include <string>

namespace ormik {

// The text without its leading and trailing spaces (the controller pads its fields with
// them); empty for a text of spaces only.
std::string Trimmed(const std::string& text);

}  // namespace ormik

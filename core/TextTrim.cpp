/*
 * Cuts a text to the span between its first and last non-space characters; tabs stay.
 */
#include "TextTrim.h"

namespace ormik {

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace ormik

#pragma once

#include <optional>
#include <string>

namespace ormik {

struct OrderDoseField {
  std::string field;  // the five digits Доза is written with; empty when refused
  std::string error;  // why the dose cannot be written, in Russian
};

// An order's dose as the five-digit Доза field at the scale's places after the comma. A dose
// the field cannot hold exactly (too large, or a digit beyond its places) is refused, never
// rounded. `decimals`: nothing while no weight has told the comma's place.
OrderDoseField DoseFieldFor(double doseKg, std::optional<int> decimals);

}  // namespace ormik

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "BatchVerdict.h"

namespace ormik {

// The console's own alarm for a batch out of tolerance: "Партия 3 вне допуска: 12,100 кг
// при дозе 12,00 ± 0,05". The net with its reply's places, the dose and the tolerance with
// the dose field's, or more when the tolerance needs them (a percentage of the dose).
std::string ToleranceAlarmText(std::int64_t number, double netKg, int netPlaces, double doseKg,
                               int dosePlaces, double toleranceKg);

}  // namespace ormik

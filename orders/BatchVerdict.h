#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ProductionOrder.h"

namespace ormik {

enum class BatchVerdict : std::uint8_t { In, Under, Over };

// Kilograms as whole micrograms: how orders compare weights, so that binary fractions never
// decide a bound (12,05 - 12,00 is more than 0,05 in doubles).
std::int64_t Micrograms(double kg);

// The batch's net against dose ± tolerance, bounds included. Compared in micrograms, so that
// 12,05 against 12,00 ± 0,05 is in, whatever binary fractions make of the kilograms.
BatchVerdict JudgeBatch(double netKg, double doseKg, double toleranceKg);

// As records and files name it: "in", "under", "over".
std::string VerdictName(BatchVerdict verdict);
std::optional<BatchVerdict> VerdictFromName(const std::string& name);

}  // namespace ormik

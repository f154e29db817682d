/*
 * Turns kilograms into whole micrograms, judges a batch by comparing those integers, and maps
 * verdicts to their names and back.
 */
#include "BatchVerdict.h"

#include <cmath>

#include "JournalKinds.h"

namespace ormik {

std::int64_t Micrograms(double kg) {
  return std::llround(kg * 1e6);
}

BatchVerdict JudgeBatch(double netKg, double doseKg, double toleranceKg) {
  const std::int64_t net = Micrograms(netKg);
  const std::int64_t dose = Micrograms(doseKg);
  const std::int64_t tolerance = Micrograms(toleranceKg);
  // For 12 ± 0.05 kg the bounds are 11950000 and 12050000; a net of exactly 12050000 meets neither
  // strict comparison and is in.
  if (net < dose - tolerance) return BatchVerdict::Under;
  if (net > dose + tolerance) return BatchVerdict::Over;
  return BatchVerdict::In;
}

std::string VerdictName(BatchVerdict verdict) {
  switch (verdict) {
    case BatchVerdict::In:
      return verdict::kIn;
    case BatchVerdict::Under:
      return verdict::kUnder;
    case BatchVerdict::Over:
      return verdict::kOver;
  }
  return verdict::kIn;
}

// Matches through VerdictName, so both directions share one spelling; an unknown name gives
// nothing.
std::optional<BatchVerdict> VerdictFromName(const std::string& name) {
  for (const BatchVerdict v : {BatchVerdict::In, BatchVerdict::Under, BatchVerdict::Over}) {
    if (VerdictName(v) == name) return v;
  }
  return std::nullopt;
}

}  // namespace ormik

#include "BatchVerdict.h"

#include <cmath>

namespace ormik {

namespace {

std::int64_t Micrograms(double kg) {
  return std::llround(kg * 1e6);
}

}  // namespace

BatchVerdict JudgeBatch(double netKg, double doseKg, double toleranceKg) {
  const std::int64_t net = Micrograms(netKg);
  const std::int64_t dose = Micrograms(doseKg);
  const std::int64_t tolerance = Micrograms(toleranceKg);
  if (net < dose - tolerance) return BatchVerdict::Under;
  if (net > dose + tolerance) return BatchVerdict::Over;
  return BatchVerdict::In;
}

std::string VerdictName(BatchVerdict verdict) {
  switch (verdict) {
    case BatchVerdict::In:
      return "in";
    case BatchVerdict::Under:
      return "under";
    case BatchVerdict::Over:
      return "over";
  }
  return "in";
}

std::optional<BatchVerdict> VerdictFromName(const std::string& name) {
  for (const BatchVerdict v : {BatchVerdict::In, BatchVerdict::Under, BatchVerdict::Over}) {
    if (VerdictName(v) == name) return v;
  }
  return std::nullopt;
}

}  // namespace ormik

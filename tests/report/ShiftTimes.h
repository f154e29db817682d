#pragma once

#include <cstdint>

// The day shift the report tests are about: 2026-12-15 08:00 to 20:00, Moscow time.
namespace ormik::test {

constexpr int kMoscow = 3 * 3600;
constexpr std::int64_t kShiftStart = 1797310800000;
constexpr std::int64_t kMinute = 60000;
constexpr std::int64_t kShiftEnd = kShiftStart + 12 * 60 * kMinute;

}  // namespace ormik::test

#include "JournalTime.h"

#include <cstdint>
#include <cstdlib>

namespace ormik {
namespace {

struct CivilDate {
  std::int64_t year;
  int month;
  int day;
};

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's civil_from_days).
CivilDate CivilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
  const auto day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  const auto month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2);
  return {year, month, day};
}

void AppendPadded(std::string& text, std::int64_t value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) text.append(width - digits.size(), '0');
  text += digits;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

std::string LocalIsoText(const WallTime& at) {
  constexpr std::int64_t kMsPerDay = 86400000;
  const std::int64_t localMs = at.utcMs + std::int64_t{at.utcOffsetS} * 1000;
  const std::int64_t days = FloorDiv(localMs, kMsPerDay);
  const std::int64_t msOfDay = localMs - days * kMsPerDay;
  const CivilDate date = CivilFromDays(days);

  std::string text;
  text.reserve(29);
  AppendPadded(text, date.year, 4);
  text += '-';
  AppendPadded(text, date.month, 2);
  text += '-';
  AppendPadded(text, date.day, 2);
  text += 'T';
  AppendPadded(text, msOfDay / 3600000, 2);
  text += ':';
  AppendPadded(text, msOfDay / 60000 % 60, 2);
  text += ':';
  AppendPadded(text, msOfDay / 1000 % 60, 2);
  text += '.';
  AppendPadded(text, msOfDay % 1000, 3);
  const std::int32_t offsetMinutes = std::abs(at.utcOffsetS) / 60;
  text += at.utcOffsetS < 0 ? '-' : '+';
  AppendPadded(text, offsetMinutes / 60, 2);
  text += ':';
  AppendPadded(text, offsetMinutes % 60, 2);
  return text;
}

}  // namespace ormik

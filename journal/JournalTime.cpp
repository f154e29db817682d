/*
 * Converts between a WallTime, which is UTC milliseconds plus an offset in seconds, and the
 * journal's fixed-position time text. Writing splits the local time into a day number and the
 * milliseconds of that day, and CivilFromDays turns the day number into a date. Parsing checks the
 * text position by position, rebuilds the day number with DaysFromCivil, then takes the offset
 * away to get UTC. The two date helpers must stay exact inverses, or a time written and read back
 * would move by days.
 */
#include "JournalTime.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>

#include "DayTime.h"

namespace ormik {
namespace {

struct CivilDate {
  std::int64_t year;
  int month;
  int day;
};

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's civil_from_days).
CivilDate CivilFromDays(std::int64_t days) {
  // Counts from 0000-03-01, so that a leap day is the last day of its year. Day 0 becomes 719468:
  // era 4, year of era 369, day of year 306, month index 10, which gives 1970-01-01.
  days += 719468;
  // Rounds down for negative days too: -1 gives era -1, so dayOfEra stays within 0..146096 and
  // fits unsigned.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
  const auto day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  const auto month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  // January and February close a year that began the March before, hence the one added.
  const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2);
  return {year, month, day};
}

void AppendPadded(std::string& text, std::int64_t value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) text.append(width - digits.size(), '0');
  text += digits;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear =
      (153 * static_cast<unsigned>(month > 2 ? month - 3 : month + 9) + 2) / 5 +
      static_cast<unsigned>(day) - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// Characters are checked first because from_chars would accept a minus sign.
bool Digits(const std::string& text, std::size_t at, std::size_t count, int& value) {
  if (at + count > text.size()) return false;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  const auto result = std::from_chars(text.data() + at, text.data() + at + count, value);
  return result.ec == std::errc();
}

}  // namespace

std::string LocalIsoText(const WallTime& at) {
  const std::int64_t days = RecordedLocalDay(at);
  const std::int64_t msOfDay = RecordedLocalMs(at) - days * kMsPerDay;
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

std::optional<WallTime> ParseLocalIsoText(const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  // The length test must precede the indexing of separators; Digits checks its own bounds.
  if (!Digits(text, 0, 4, year) || text.size() < 19 || text[4] != '-' ||
      !Digits(text, 5, 2, month) || text[7] != '-' || !Digits(text, 8, 2, day) || text[10] != 'T' ||
      !Digits(text, 11, 2, hour) || text[13] != ':' || !Digits(text, 14, 2, minute) ||
      text[16] != ':' || !Digits(text, 17, 2, second)) {
    return std::nullopt;
  }
  // Second 60 is let through for a leap second and carries into the next minute.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
    return std::nullopt;
  }
  std::size_t at = 19;
  // A point needs exactly three digits: a fourth would stand where the zone is expected and fail
  // there.
  if (at < text.size() && text[at] == '.') {
    if (!Digits(text, at + 1, 3, ms)) return std::nullopt;
    at += 4;
  }
  int offsetS = 0;
  if (at < text.size() && text[at] == 'Z') {
    ++at;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    int oh = 0, om = 0;
    if (!Digits(text, at + 1, 2, oh) || at + 3 >= text.size() || text[at + 3] != ':' ||
        !Digits(text, at + 4, 2, om)) {
      return std::nullopt;
    }
    offsetS = (oh * 3600 + om * 60) * (text[at] == '-' ? -1 : 1);
    at += 6;
  } else {
    // Without a zone the text names no single moment, so it is refused.
    return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  // The local reading is counted as if it were UTC, then shifted: 08:00:05.100+03:00 loses 10800 s
  // and becomes 05:00:05.100 UTC.
  const std::int64_t localMs =
      ((DaysFromCivil(year, month, day) * 24 + hour) * 60 + minute) * 60000LL + second * 1000LL +
      ms;
  return WallTime{localMs - offsetS * 1000LL, offsetS};
}

}  // namespace ormik

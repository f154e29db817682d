#pragma once

#include <cstdint>
#include <string>

#include "DayTime.h"
#include "DecimalText.h"
#include "JournalRecord.h"
#include "WallClock.h"

namespace ormik {

// How every reader of the journal writes its numbers and times for a person: a decimal
// comma (DecimalText), and the local time of the place the record was made (its own UTC
// offset, RecordedLocalMs in DayTime.h), the same in every locale and in every time zone
// the reader runs in.
// The places after the comma a record's kilograms show: as many as the controller's reply
// they came from had (the record's `decimals`), kDefaultKgPlaces for records made before
// the journal kept them.
inline constexpr int kDefaultKgPlaces = 3;
int KgPlaces(const JournalRecord& record);
// The places of a parameter a record holds as the controller's text (`dose`, `residual`):
// the digits after its comma, 0 for a text without one; kDefaultKgPlaces when there is no
// such text.
int ParamPlaces(const JournalRecord& record, const std::string& textKey);
// Kilograms as the journal shows them (with `places` decimals) and tonnes (three decimals).
std::string KgText(double kg, int places = kDefaultKgPlaces);
std::string TonnesText(double tonnes);
// Fixed decimals with the thousands grouped by a no-break space, for tables and papers a
// person reads (never for a file another program reads): GroupedText(1234567.5, 3) ==
// "1\u00a0234\u00a0567,500".
std::string GroupedText(double value, int decimals);
// A count with the Russian word form it takes: CountText(1, "запись", "записи", "записей")
// == "1 запись"; 2..4 take the second form ("2 записи"), 5..20 and the rest the third
// ("5 записей", "11 записей"), the last digit deciding above 20 ("21 запись").
const char* PluralForm(std::int64_t count, const char* one, const char* few, const char* many);
std::string CountText(std::int64_t count, const char* one, const char* few, const char* many);
// A signed number: "+1,250", "-0,300".
std::string SignedText(double value, int decimals);
// "15.12.2026", "15.12.2026 08:00:05" in the moment's own offset (the time alone is
// TimeOfDayText in DayTime.h).
std::string DateText(const WallTime& at);
std::string DateTimeText(const WallTime& at);
// A journal time field (ISO 8601 with offset) as DateTimeText; any other text as it is.
std::string IsoFieldText(const std::string& iso);
// A field's value for a person: "да"/"нет", a number with a decimal comma (a whole number
// without decimals), a text as it is, nothing for null.
std::string ValueText(const JournalValue& value);

}  // namespace ormik

#pragma once

#include <cstdint>
#include <string>

#include "JournalRecord.h"
#include "WallClock.h"

namespace ormik {

// How every reader of the journal writes its numbers and times for a person: a decimal
// comma, and the local time of the place the record was made (its own UTC offset), the
// same in every locale and in every time zone the reader runs in.

// Fixed decimals with a decimal comma: DecimalText(1234.5, 3) == "1234,500".
std::string DecimalText(double value, int decimals);
// Kilograms and tonnes as the journal shows them (three decimals).
std::string KgText(double kg);
std::string TonnesText(double tonnes);
// A signed number: "+1,250", "-0,300".
std::string SignedText(double value, int decimals);
// "15.12.2026", "08:00:05", "15.12.2026 08:00:05" in the moment's own offset.
std::string DateText(const WallTime& at);
std::string TimeOfDayText(const WallTime& at);
std::string DateTimeText(const WallTime& at);
// A journal time field (ISO 8601 with offset) as DateTimeText; any other text as it is.
std::string IsoFieldText(const std::string& iso);
// Whole seconds as "h:mm:ss" ("0:00:12", "26:03:09").
std::string DurationText(double seconds);
// A field's value for a person: "да"/"нет", a number with a decimal comma (a whole number
// without decimals), a text as it is, nothing for null.
std::string ValueText(const JournalValue& value);

}  // namespace ormik

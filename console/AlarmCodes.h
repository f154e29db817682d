#pragma once

namespace ormik {

// The controller's alarm codes and the texts the console shows for them (the banner, the
// journal's records of alarms, the journal tab's choice of code).
inline constexpr int kFirstAlarmCode = 1;
inline constexpr int kLastAlarmCode = 11;

// The code's text; nullptr for a code outside kFirstAlarmCode..kLastAlarmCode.
const char* AlarmCodeText(int code);

}  // namespace ormik

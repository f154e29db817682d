#pragma once
// A journal of one day shift, written as the console would have written it, for the view,
// report and screenshot tests. Every number below is chosen so that the expected sums can
// be worked out by hand.

#include <QString>
#include <cstdint>

namespace ormik::test {

// What the fixture holds, counted from `startMs` (08:00 of the shift's day, local time):
//   07:50        a batch of 10.00 kg (the night shift's)
//   07:55        program_start
//   08:05        Пуск, dosing starts
//   08:20-16:00  24 batches every 20 min at Доза "10.00": 10.02, 9.98, 10.05, 9.97 repeated
//   10:00-10:04  alarm 3, 13:00:00-13:01:30 alarm 3 (5 min 30 s together)
//   12:00        Обнулить refused while dosing
//   14:00:00-14:00:45  alarm 8 (no reply): the link down, no weight
//   16:10        Доза written: 10.00 -> 12.00
//   16:20-17:20  4 batches at Доза "12.00": 12.10, 11.90, 12.06, 12.02
//   19:50        Стоп, dosing stops
//   19:59-20:01  alarm 8 (one minute of it in the shift)
//   20:10        a batch of 10.00 kg (the next shift's)
// and the weight once a second from 07:55 to `samplesToMs` (at most 20:05).
// In the shift: 28 batches, 288.20 kg, min 9.97, max 12.10; alarm 3 twice for 0:05:30,
// alarm 8 twice for 0:01:45; actions: Пуск, Обнулить refused, Доза written, Стоп.
struct ShiftFixture {
  std::int64_t startMs = 0;
  std::int32_t offsetS = 0;
  std::int64_t samplesToMs = 0;  // 0: to 20:05
  std::int64_t cutAtMs = 0;      // records and samples from here on are left out; 0: none
  // Alarm 3 begun here and standing at the cut, with no weight since; 0: none.
  std::int64_t standingAlarmFromMs = 0;
};

// 08:00 local time of 2026-12-15.
ShiftFixture DefaultShift();
// Writes the fixture into a new journal at `path`; false when it cannot.
bool WriteShiftJournal(const QString& path, const ShiftFixture& shift);

}  // namespace ormik::test

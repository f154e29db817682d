#pragma once

namespace ormik {

// The beeps of one alarm.
constexpr int kBeepBurst = 50;

// The system's default beep. Must not block: a burst is many calls in a row.
class Beeper {
 public:
  virtual ~Beeper() = default;
  virtual void Beep() = 0;
};

}  // namespace ormik

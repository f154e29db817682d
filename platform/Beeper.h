#pragma once

namespace ormik {

// The system's default beep. Must not block: a burst is many calls in a row.
class Beeper {
 public:
  virtual ~Beeper() = default;
  virtual void Beep() = 0;
};

}  // namespace ormik

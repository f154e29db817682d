#pragma once

namespace ormik {

// Local date-time as a day-based real number: whole days since 1899-12-30 plus the
// fraction of the day, so one second is 1/86400.
using DateTime = double;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() = 0;
};

}  // namespace ormik

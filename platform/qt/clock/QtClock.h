#pragma once

#include <QDateTime>

#include "Clock.h"

namespace ormik {

// The local date-time as days since 1899-12-30 plus the fraction of the day.
class QtClock : public Clock {
 public:
  DateTime Now() override { return ToDateTime(QDateTime::currentDateTime()); }
  static DateTime ToDateTime(const QDateTime& local);
};

}  // namespace ormik

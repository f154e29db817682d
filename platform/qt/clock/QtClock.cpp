/*
 * Counts whole calendar days from the date alone, then adds the time of day; 1899-12-31
 * contributes 1.
 */
#include "QtClock.h"

#include "DayTime.h"

namespace ormik {

DateTime QtClock::ToDateTime(const QDateTime& local) {
  static const QDate kEpoch(1899, 12, 30);
  return static_cast<double>(kEpoch.daysTo(local.date())) +
         DayTimeOfMs(local.time().msecsSinceStartOfDay());
}

}  // namespace ormik

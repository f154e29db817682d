#include "QtClock.h"

namespace ormik {

DateTime QtClock::ToDateTime(const QDateTime& local) {
  static const QDate kEpoch(1899, 12, 30);
  constexpr double kMsPerDay = 86400000.0;
  return static_cast<double>(kEpoch.daysTo(local.date())) +
         static_cast<double>(local.time().msecsSinceStartOfDay()) / kMsPerDay;
}

}  // namespace ormik

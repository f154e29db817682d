/*
 * Reads the clock once, so that milliseconds and offset describe the same moment.
 */
#include "QtWallClock.h"

#include <QDateTime>

namespace ormik {

WallTime QtWallClock::Now() {
  const QDateTime now = QDateTime::currentDateTime();
  return {now.toMSecsSinceEpoch(), now.offsetFromUtc()};
}

}  // namespace ormik

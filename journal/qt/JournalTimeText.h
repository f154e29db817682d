#pragma once

#include <QDateTime>
#include <QString>

#include "WallClock.h"

namespace ormik {

// The moment as it read where it happened: local date and time with the offset then.
QDateTime LocalDateTime(const WallTime& at);

// Local ISO 8601 with milliseconds and the offset: "2026-12-15T08:00:05.100+03:00".
QString LocalIsoText(const WallTime& at);

}  // namespace ormik

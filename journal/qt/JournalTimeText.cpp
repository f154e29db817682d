/*
 * Renders a UTC moment by the offset stored with it, so the computer's own time zone never alters
 * the text.
 */
#include "JournalTimeText.h"

#include <QTimeZone>

namespace ormik {

QDateTime LocalDateTime(const WallTime& at) {
  return QDateTime::fromMSecsSinceEpoch(at.utcMs, QTimeZone(at.utcOffsetS));
}

QString LocalIsoText(const WallTime& at) {
  const int offset = at.utcOffsetS;
  // The sign is written separately, so both parts stay positive: -12600 gives 03 and 30, hence
  // "-03:30".
  const int absolute = offset < 0 ? -offset : offset;
  return LocalDateTime(at).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
         QLatin1Char(offset < 0 ? '-' : '+') +
         QStringLiteral("%1:%2")
             .arg(absolute / 3600, 2, 10, QLatin1Char('0'))
             .arg(absolute / 60 % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace ormik

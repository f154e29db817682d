#include "JournalPath.h"

#include <QDir>
#include <QStandardPaths>

namespace ormik {

QString JournalFileName(const QString& port) {
  QString base = port;
  const int slash =
      std::max(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\')));
  if (slash >= 0) base = base.mid(slash + 1);
  for (QChar& c : base) {
    const bool safe = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                      (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                      (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
                      c == QLatin1Char('_') || c == QLatin1Char('.');
    if (!safe) c = QLatin1Char('_');
  }
  if (base.isEmpty()) base = QStringLiteral("port");
  return QStringLiteral("journal-%1.sqlite").arg(base);
}

QString DefaultJournalPath(const QString& port) {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  return QDir(folder).filePath(JournalFileName(port));
}

}  // namespace ormik

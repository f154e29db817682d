#pragma once

#include <QJsonObject>
#include <QString>

namespace ormik {

// One stored record as read back.
struct JournalRow {
  qint64 seq = 0;
  qint64 utcMs = 0;
  int utcOffsetS = 0;
  QString kind;
  QJsonObject fields;
  int numberInDay = 0;  // a batch's number within its local day, as the tab shows it
};

}  // namespace ormik

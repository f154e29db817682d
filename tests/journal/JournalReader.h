/*
 * ReadJournal turns the records table into StoredRecord values in sequence order, and
 * SeqWithoutGaps compares each number with its place in that vector. A file that cannot be opened
 * gives an empty vector, which also passes the gap check, so a test must check the count as well.
 */
#pragma once
// Reads a journal file back as any other program would, on a connection of its own.

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <vector>

namespace ormik::test {

struct StoredRecord {
  qint64 seq = 0;
  qint64 utcMs = 0;
  QString kind;
  QJsonObject fields;
};

inline std::vector<StoredRecord> ReadJournal(const QString& path,
                                             const QString& connection = QStringLiteral("check")) {
  std::vector<StoredRecord> records;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    // Read-only also means that SQLite does not create a missing file: the open fails instead.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (db.open()) {
      QSqlQuery query(db);
      query.exec(QStringLiteral("SELECT seq, utc_ms, kind, fields FROM records ORDER BY seq"));
      while (query.next()) {
        records.push_back({query.value(0).toLongLong(), query.value(1).toLongLong(),
                           query.value(2).toString(),
                           QJsonDocument::fromJson(query.value(3).toByteArray()).object()});
      }
    }
  }
  // The block above has already destroyed the query and the handle; Qt warns if a connection is
  // removed while still in use.
  QSqlDatabase::removeDatabase(connection);
  return records;
}

// True when the sequence numbers run 1, 2, 3, ... without a gap.
inline bool SeqWithoutGaps(const std::vector<StoredRecord>& records) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    // Numbers 1, 2, 4 fail at i = 2, where 3 is due.
    if (records[i].seq != static_cast<qint64>(i) + 1) return false;
  }
  return true;
}

}  // namespace ormik::test

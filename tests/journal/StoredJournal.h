#pragma once
// Reads a journal file back as any other program would, on a connection of its own.

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <cmath>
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
  QSqlDatabase::removeDatabase(connection);
  return records;
}

// True when the sequence numbers run 1, 2, 3, ... without a gap.
inline bool SeqWithoutGaps(const std::vector<StoredRecord>& records) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].seq != static_cast<qint64>(i) + 1) return false;
  }
  return true;
}

}  // namespace ormik::test

namespace ormik::test {

// What is wrong with the batch records, or empty: within one run (between program
// starts) each batch starts at the sum the one before ended at, so none is missing;
// the sum only grows in these tests, so no batch's end sum may appear twice.
inline QString BatchChainProblem(const std::vector<StoredRecord>& records) {
  QSet<qint64> ends;
  bool inRun = false;
  double lastEnd = 0.0;
  for (const StoredRecord& r : records) {
    if (r.kind == QLatin1String("program_start")) inRun = false;
    if (r.kind != QLatin1String("batch")) continue;
    const double before = r.fields.value(QLatin1String("sum_before_kg")).toDouble();
    const double after = r.fields.value(QLatin1String("sum_after_kg")).toDouble();
    if (inRun && std::abs(before - lastEnd) > 0.005) {
      return QStringLiteral("batch %1 starts at %2 kg, the one before ended at %3 kg")
          .arg(r.seq)
          .arg(before)
          .arg(lastEnd);
    }
    const qint64 key = qRound64(after * 100);
    if (ends.contains(key))
      return QStringLiteral("batch %1 repeats the sum %2 kg").arg(r.seq).arg(after);
    ends.insert(key);
    lastEnd = after;
    inRun = true;
  }
  return QString();
}

inline int CountKind(const std::vector<StoredRecord>& records, const char* kind) {
  int n = 0;
  for (const StoredRecord& r : records) n += r.kind == QLatin1String(kind) ? 1 : 0;
  return n;
}

}  // namespace ormik::test

/*
 * Works out the event counter from the stored records. Two queries, one by the adjustment kinds
 * and one for a single command, add to the same count and raise the same maximum, and the larger
 * of the two totals is the answer.
 */
#include "JournalEventCount.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>

#include "EventCount.h"
#include "JournalKinds.h"

namespace ormik {

namespace {

// How many records `where` selects up to the seq, and the highest whole count among them.
bool CountWhere(QSqlQuery& query, const QString& where, const QVariantList& values,
                std::int64_t& count, std::int64_t& highest) {
  const QString field = QStringLiteral("json_extract(fields, '$.%1')").arg(kEventCountField);
  // Only whole numbers enter the maximum: SQLite ranks any text above any number, so one stored
  // text would win. With no whole count the result is 0, not NULL.
  query.prepare(QStringLiteral("SELECT count(*), coalesce(max(CASE WHEN typeof(%1) = 'integer' "
                               "THEN %1 END), 0) FROM records WHERE seq <= ? AND %2")
                    .arg(field, where));
  int place = 0;
  // Bound by position, so the seq must come first in `values`, ahead of what `where` asks for.
  for (const QVariant& value : values) query.bindValue(place++, value);
  if (!query.exec() || !query.next()) return false;
  count += std::int64_t{query.value(0).toLongLong()};
  highest = std::max<std::int64_t>(highest, query.value(1).toLongLong());
  query.finish();
  return true;
}

}  // namespace

std::optional<std::int64_t> StoredEventCount(const QSqlDatabase& db, std::int64_t upToSeq,
                                             QSqlError* error) {
  QSqlQuery query(db);
  query.setForwardOnly(true);
  const QVariant seq = QVariant::fromValue<qlonglong>(upToSeq);
  QStringList places;
  QVariantList kinds{seq};
  for (const std::string& kind : AdjustmentKinds()) {
    places << QStringLiteral("?");
    kinds << QString::fromStdString(kind);
  }
  std::int64_t count = 0;
  std::int64_t highest = 0;
  // A failed first query stops here, which leaves its error in `query` for the caller.
  const bool read =
      CountWhere(query, QStringLiteral("kind IN (%1)").arg(places.join(u',')), kinds, count,
                 highest) &&
      CountWhere(query, QStringLiteral("kind = ? AND json_extract(fields, '$.command') = ?"),
                 {seq, QString::fromLatin1(kind::kCommand), QString::fromLatin1(kCountedCommand)},
                 count, highest);
  if (!read) {
    if (error) *error = query.lastError();
    return std::nullopt;
  }
  // With 120 counted records and a highest count of 97 this gives 120; with a highest of 340, 340.
  return std::max(count, highest);
}

}  // namespace ormik

#include "JournalBatchCount.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include "JournalKinds.h"

namespace ormik {

std::optional<JournalBatchFollower::Found> CountJournalBatches(const QString& path,
                                                               qint64 afterSeq) {
  const QString name = QStringLiteral("ormik-modbus-batches-%1")
                           .arg(reinterpret_cast<quintptr>(QThread::currentThread()));
  std::optional<JournalBatchFollower::Found> result;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (db.open()) {
      QSqlQuery query(db);
      // A reader never checkpoints: the writer's thread alone does, at its own pace.
      query.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
      query.exec(QStringLiteral("PRAGMA query_only=1"));
      JournalBatchFollower::Found found;
      query.prepare(
          QStringLiteral("SELECT (SELECT count(*) FROM records WHERE kind = :k AND seq > :a), "
                         "(SELECT json_extract(fields, '$.net_kg') FROM records "
                         "WHERE kind = :l AND seq > :b ORDER BY seq DESC LIMIT 1), "
                         "(SELECT max(seq) FROM records)"));
      query.bindValue(QStringLiteral(":k"), QString::fromLatin1(kind::kBatch));
      query.bindValue(QStringLiteral(":l"), QString::fromLatin1(kind::kBatch));
      query.bindValue(QStringLiteral(":a"), afterSeq);
      query.bindValue(QStringLiteral(":b"), afterSeq);
      if (query.exec() && query.next()) {
        found.batches.count = static_cast<std::uint32_t>(query.value(0).toLongLong());
        if (!query.value(1).isNull()) found.batches.lastNetKg = query.value(1).toDouble();
        found.lastSeq = query.value(2).isNull() ? afterSeq : query.value(2).toLongLong();
        result = found;
      }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return result;
}

}  // namespace ormik

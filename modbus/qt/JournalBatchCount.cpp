#include "JournalBatchCount.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

namespace ormik {

std::optional<JournalBatches> CountJournalBatches(const QString& path, qint64 seqBefore) {
  const QString name = QStringLiteral("ormik-modbus-batches-%1")
                           .arg(reinterpret_cast<quintptr>(QThread::currentThread()));
  std::optional<JournalBatches> result;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (db.open()) {
      QSqlQuery query(db);
      // A reader never checkpoints: the writer's thread alone does, at its own pace.
      query.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
      query.exec(QStringLiteral("PRAGMA query_only=1"));
      JournalBatches batches;
      query.prepare(
          QStringLiteral("SELECT count(*), (SELECT json_extract(fields, '$.net_kg') FROM records "
                         "WHERE kind = 'batch' AND seq <= :a ORDER BY seq DESC LIMIT 1) "
                         "FROM records WHERE kind = 'batch' AND seq <= :b"));
      query.bindValue(QStringLiteral(":a"), seqBefore);
      query.bindValue(QStringLiteral(":b"), seqBefore);
      if (query.exec() && query.next()) {
        batches.count = static_cast<std::uint32_t>(query.value(0).toLongLong());
        if (!query.value(1).isNull()) batches.lastNetKg = query.value(1).toDouble();
        result = batches;
      }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return result;
}

}  // namespace ormik

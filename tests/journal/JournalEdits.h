#pragma once
// Edits made to a journal file as anyone with sqlite3 could make them, and the chain
// recomputed after them by someone who knows the algorithm.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <string>
#include <vector>

#include "ChainHash.h"
#include "JournalChain.h"

namespace ormik::test {

// Runs statements on the file as anyone with sqlite3 could; false with the reason.
inline bool RawSql(const QString& path, const QStringList& statements, QString* error) {
  bool ok = true;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
    db.setDatabaseName(path);
    ok = db.open();
    for (const QString& sql : statements) {
      if (!ok) break;
      QSqlQuery query(db);
      if (!query.exec(sql)) {
        *error = sql + QStringLiteral(": ") + query.lastError().text();
        ok = false;
      }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("raw"));
  return ok;
}

// Recomputes every hash from record `from` on, as someone who knows the algorithm would
// after an edit, so that the chain in the file is whole again.
inline bool Rechain(const QString& path, std::int64_t from, QString* error) {
  struct Row {
    qint64 seq, utcMs, offset;
    QByteArray kind, fields;
  };
  std::vector<Row> rows;
  std::string previous = ChainGenesis();
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("re"));
    db.setDatabaseName(path);
    db.open();
    QSqlQuery query(db);
    query.exec(
        QStringLiteral("SELECT seq, utc_ms, utc_offset_s, kind, fields, hash FROM records "
                       "ORDER BY seq"));
    while (query.next()) {
      const qint64 seq = query.value(0).toLongLong();
      if (seq < from) {
        previous = query.value(5).toString().toStdString();
        continue;
      }
      rows.push_back({seq, query.value(1).toLongLong(), query.value(2).toLongLong(),
                      query.value(3).toString().toUtf8(), query.value(4).toString().toUtf8()});
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("re"));
  QStringList updates;
  std::string bytes;
  for (const Row& row : rows) {
    ChainBytes(bytes, previous, row.seq, row.utcMs, row.offset, row.kind.toStdString(),
               row.fields.toStdString());
    previous = ChainSha256(bytes);
    updates << QStringLiteral("UPDATE records SET hash = '%1' WHERE seq = %2")
                   .arg(QString::fromStdString(previous))
                   .arg(row.seq);
  }
  return RawSql(path, updates, error);
}

// The edit an outsider makes to a stored record's fields: the triggers that forbid it
// dropped first.
inline QStringList EditFields(std::int64_t seq, const QString& fields) {
  return {QStringLiteral("DROP TRIGGER IF EXISTS records_no_update"),
          QStringLiteral("DROP TRIGGER IF EXISTS records_no_delete"),
          QStringLiteral("UPDATE records SET fields = '%1' WHERE seq = %2").arg(fields).arg(seq)};
}

}  // namespace ormik::test

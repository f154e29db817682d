#pragma once
// A journal as an older program left it: the current tables, rows without the fields this
// program adds (no sums, no counter), put in with SQL as they were written then.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QtDebug>

#include "JournalStore.h"

namespace ormik::test {

// `rows`: "seq, utc_ms, utc_offset_s, 'kind', 'fields'" each; false when any is not stored.
inline bool OlderJournal(const QString& path, const QStringList& rows) {
  {
    JournalStore store(path, QStringLiteral("older-tables"), QString());
    if (!store.Open().ok) return false;
  }
  bool ok = true;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "older-rows");
    db.setDatabaseName(path);
    ok = db.open();
    QSqlQuery query(db);
    for (const QString& row : rows) {
      ok = ok && query.exec(QStringLiteral("INSERT INTO records (seq, utc_ms, utc_offset_s, kind, "
                                           "fields) VALUES (%1)")
                                .arg(row));
      if (!ok) qWarning() << query.lastError().text();
    }
  }
  QSqlDatabase::removeDatabase("older-rows");
  return ok;
}

}  // namespace ormik::test

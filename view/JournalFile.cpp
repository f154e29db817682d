/*
 * Reads journal records and trend samples from an SQLite file through Qt SQL. The queries open the
 * file on demand, so an object made before the file exists starts working once it appears. Record
 * lists go through run(), which turns rows into JournalRow; the seq and count queries and
 * samples() use the connection directly. Failures are not thrown: they come back as plain results
 * such as an empty list or 0, which can also mean that nothing matched.
 */
#include "JournalFile.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <cmath>

namespace ormik {

namespace {

// Qt keeps connections in a registry by name, and adding a name twice replaces the first, so each
// object needs its own. The atomic counter keeps names distinct even when objects are made on
// different threads.
QString ConnectionName() {
  static std::atomic<int> next{0};
  return QStringLiteral("ormik-journal-view-%1").arg(++next);
}

// run() reads these columns by position, so a change of order here must be made there too.
constexpr char kColumns[] = "SELECT seq, utc_ms, utc_offset_s, kind, fields FROM records ";

}  // namespace

JournalFile::JournalFile(QString path) : path_(std::move(path)), connection_(ConnectionName()) {}

JournalFile::~JournalFile() {
  if (QSqlDatabase::contains(connection_)) {
    // The temporary handle dies at the end of this statement; removeDatabase() must not find one
    // still in use.
    QSqlDatabase::database(connection_, false).close();
    QSqlDatabase::removeDatabase(connection_);
  }
}

bool JournalFile::open() {
  if (open_) return true;
  if (!QFileInfo::exists(path_)) {
    error_ = QStringLiteral("нет файла журнала %1").arg(path_);
    return false;
  }
  // A failed attempt leaves its connection registered, so the next one takes it up again instead
  // of adding the same name.
  QSqlDatabase db = QSqlDatabase::contains(connection_)
                        ? QSqlDatabase::database(connection_, false)
                        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
  db.setDatabaseName(path_);
  // If the writer holds a lock, SQLite retries for up to 200 ms before the query fails as busy.
  db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=200"));
  if (!db.open()) {
    error_ = db.lastError().text();
    return false;
  }
  QSqlQuery check(db);
  // SQLite does not read the content on opening, so a file that is no database shows up only here.
  // A database without the table counts zero and is refused too; open_ stays false, and a later
  // call checks again.
  if (!check.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'records'")) ||
      !check.next() || check.value(0).toInt() != 1) {
    error_ = QStringLiteral("%1 не является журналом").arg(path_);
    db.close();
    return false;
  }
  open_ = true;
  return true;
}

std::vector<JournalRow> JournalFile::run(const QString& sql, const QVariantList& values) {
  std::vector<JournalRow> rows;
  if (!open()) return rows;
  QSqlQuery query(QSqlDatabase::database(connection_, false));
  query.setForwardOnly(true);
  if (!query.prepare(sql)) {
    error_ = query.lastError().text();
    return rows;
  }
  for (int i = 0; i < values.size(); ++i) query.bindValue(i, values[i]);
  if (!query.exec()) {
    error_ = query.lastError().text();
    return rows;
  }
  while (query.next()) {
    JournalRow row;
    row.seq = query.value(0).toLongLong();
    row.utcMs = query.value(1).toLongLong();
    row.utcOffsetS = query.value(2).toInt();
    row.kind = query.value(3).toString();
    // Text that is not a JSON object gives empty fields; the row itself is kept.
    row.fields = QJsonDocument::fromJson(query.value(4).toByteArray()).object();
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<JournalRow> JournalFile::pageBefore(const QStringList& kinds, qint64 beforeSeq,
                                                qint64 minSeq, int limit) {
  std::vector<JournalRow> rows;
  const QString sql = QLatin1String(kColumns) + QStringLiteral(
                                                    "WHERE kind = ? AND seq < ? AND seq >= ? "
                                                    "ORDER BY seq DESC LIMIT ?");
  for (const QString& kind : kinds) {
    // The limit can be applied per kind because a row among the newest `limit` overall is also
    // among the newest `limit` of its own kind. With three kinds and a limit of 100, up to 300
    // rows are read and the newest 100 kept.
    auto part = run(sql, {kind, beforeSeq, minSeq, limit});
    rows.insert(rows.end(), std::make_move_iterator(part.begin()),
                std::make_move_iterator(part.end()));
  }
  std::sort(rows.begin(), rows.end(),
            [](const JournalRow& a, const JournalRow& b) { return a.seq > b.seq; });
  if (rows.size() > static_cast<std::size_t>(limit)) rows.resize(static_cast<std::size_t>(limit));
  return rows;
}

std::vector<JournalRow> JournalFile::after(const QStringList& kinds, qint64 afterSeq, int limit) {
  std::vector<JournalRow> rows;
  const QString sql =
      QLatin1String(kColumns) + QStringLiteral("WHERE kind = ? AND seq > ? ORDER BY seq LIMIT ?");
  for (const QString& kind : kinds) {
    // The limit holds for each kind and the merged list is not cut: two kinds with a limit of 100
    // can give 200 rows.
    auto part = run(sql, {kind, afterSeq, limit});
    rows.insert(rows.end(), std::make_move_iterator(part.begin()),
                std::make_move_iterator(part.end()));
  }
  std::sort(rows.begin(), rows.end(),
            [](const JournalRow& a, const JournalRow& b) { return a.seq < b.seq; });
  return rows;
}

std::vector<JournalRow> JournalFile::between(const QStringList& kinds, qint64 fromMs, qint64 toMs) {
  if (kinds.isEmpty()) {
    return run(
        QLatin1String(kColumns) + QStringLiteral("WHERE utc_ms >= ? AND utc_ms < ? ORDER BY seq"),
        {fromMs, toMs});
  }
  // One query per kind leaves the rows in blocks by kind, hence the sort by seq at the end.
  std::vector<JournalRow> rows;
  const QString sql = QLatin1String(kColumns) +
                      QStringLiteral("WHERE kind = ? AND utc_ms >= ? AND utc_ms < ? ORDER BY seq");
  for (const QString& kind : kinds) {
    auto part = run(sql, {kind, fromMs, toMs});
    rows.insert(rows.end(), std::make_move_iterator(part.begin()),
                std::make_move_iterator(part.end()));
  }
  std::sort(rows.begin(), rows.end(),
            [](const JournalRow& a, const JournalRow& b) { return a.seq < b.seq; });
  return rows;
}

qint64 JournalFile::firstSeqFrom(qint64 fromMs) {
  if (!open()) return 0;
  QSqlQuery query(QSqlDatabase::database(connection_, false));
  query.prepare(QStringLiteral("SELECT min(seq) FROM records WHERE utc_ms >= ?"));
  query.bindValue(0, fromMs);
  // min() over no rows gives NULL. The answer is then one past the last seq, so a range starting
  // there is empty: with records up to 320 it is 321.
  if (!query.exec() || !query.next() || query.value(0).isNull()) return lastSeq() + 1;
  return query.value(0).toLongLong();
}

qint64 JournalFile::lastSeq() {
  if (!open()) return 0;
  QSqlQuery query(QSqlDatabase::database(connection_, false));
  if (!query.exec(QStringLiteral("SELECT max(seq) FROM records")) || !query.next()) return 0;
  return query.value(0).toLongLong();
}

// Both time ends are included here, unlike in between(). The seq bound settles records of the same
// millisecond: those at toMs count only when their seq is below beforeSeq.
qint64 JournalFile::countBefore(const QString& kind, qint64 fromMs, qint64 toMs, qint64 beforeSeq) {
  if (!open()) return 0;
  QSqlQuery query(QSqlDatabase::database(connection_, false));
  // Along the (kind, utc_ms) index: only the records of that time are visited.
  query.prepare(
      QStringLiteral("SELECT count(*) FROM records WHERE kind = ? AND utc_ms >= ? "
                     "AND utc_ms <= ? AND seq < ?"));
  query.bindValue(0, kind);
  query.bindValue(1, fromMs);
  query.bindValue(2, toMs);
  query.bindValue(3, beforeSeq);
  if (!query.exec() || !query.next()) return 0;
  return query.value(0).toLongLong();
}

std::vector<TrendSample> JournalFile::samples(qint64 fromMs, qint64 toMs) {
  std::vector<TrendSample> samples;
  if (!open()) return samples;
  QSqlQuery query(QSqlDatabase::database(connection_, false));
  query.setForwardOnly(true);
  // A journal of the first version has no samples yet: nothing to show.
  if (!query.prepare(QStringLiteral("SELECT utc_ms, min, max, last, sum, dosing, link_up "
                                    "FROM samples WHERE utc_ms >= ? AND utc_ms < ? "
                                    "ORDER BY utc_ms"))) {
    return samples;
  }
  query.bindValue(0, fromMs);
  query.bindValue(1, toMs);
  if (!query.exec()) return samples;
  while (query.next()) {
    TrendSample s;
    s.utcMs = query.value(0).toLongLong();
    // A NULL converts to 0.0, which looks like a real zero weight, so readers must test hasWeight
    // first, and hasSum for the sum. The flag is taken from `last` and stands for min and max too.
    s.hasWeight = !query.value(3).isNull();
    s.min = query.value(1).toDouble();
    s.max = query.value(2).toDouble();
    s.last = query.value(3).toDouble();
    s.hasSum = !query.value(4).isNull();
    s.sum = query.value(4).toDouble();
    s.dosing = query.value(5).toInt() != 0;
    s.linkUp = query.value(6).toInt() != 0;
    samples.push_back(s);
  }
  return samples;
}

JournalRecord RecordFromRow(const JournalRow& row) {
  JournalRecord record;
  record.seq = row.seq;
  record.at = {row.utcMs, row.utcOffsetS};
  record.kind = row.kind.toStdString();
  // QJsonObject keeps its keys sorted, not in the stored order; the readers find fields
  // by key, so the order does not matter to them.
  for (auto it = row.fields.begin(); it != row.fields.end(); ++it) {
    // A null, array or object matches no branch below: the field keeps its key with a default
    // value.
    JournalValue value;
    const QJsonValue v = it.value();
    if (v.isBool()) {
      value = v.toBool();
    } else if (v.isDouble()) {
      const double d = v.toDouble();
      // JSON has one number type, so whole numbers are turned back into integers: 12 and 12.0 both
      // become the integer 12, while 12.5 stays a double. A reader of a weight must therefore
      // accept both.
      if (d == static_cast<double>(static_cast<std::int64_t>(d)) && std::abs(d) < 9e15) {
        value = static_cast<std::int64_t>(d);
      } else {
        value = d;
      }
    } else if (v.isString()) {
      value = v.toString().toStdString();
    }
    record.fields.push_back({it.key().toStdString(), value});
  }
  return record;
}

}  // namespace ormik

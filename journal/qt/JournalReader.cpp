/*
 * Reads a journal's records, trend samples and publishing state out of its SQLite file over a
 * read-only connection. Every query goes through open(), which connects on first use and learns
 * from the file which tables and columns it holds, so callers need no set order of calls. That
 * shape then decides the SQL text, and rows turn into records by column position. Filters on time,
 * seq, kind and alarm code run in SQL, while a text is matched on each record after it is read. A
 * failed call returns false or nullopt and leaves its reason in error_, so an empty result is not
 * a failure.
 */
#include "JournalReader.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

#include "JournalEventCount.h"
#include "JournalJson.h"
#include "JournalKinds.h"
#include "JournalSchema.h"
#include "TextSearch.h"

namespace ormik {

namespace {

// A journal from before the hash chain has no hash column: its records read with none.
QString Columns(const JournalShape& shape) {
  // Both variants yield six columns in the same order, because RecordOf and storedAfter read them
  // by index. The NULL stands in for the hash so that index 5 exists in either case. The trailing
  // space lets callers append their WHERE directly.
  return shape.hash
             ? QStringLiteral("SELECT seq, utc_ms, utc_offset_s, kind, fields, hash FROM records ")
             : QStringLiteral("SELECT seq, utc_ms, utc_offset_s, kind, fields, NULL FROM records ");
}

// The query must stand on a row of a SELECT begun by Columns().
JournalRecord RecordOf(const QSqlQuery& query) {
  JournalRecord r;
  r.seq = query.value(0).toLongLong();
  r.at = {query.value(1).toLongLong(), query.value(2).toInt()};
  r.kind = query.value(3).toString().toStdString();
  // A record whose fields cannot be read keeps its kind and time and says so.
  if (!FieldsFromJson(query.value(4).toString().toStdString(), r.fields)) {
    // The assignment replaces whatever the failed parse may have left in the fields with the
    // stored text, whole, under one key.
    r.fields = {{"unreadable_fields", query.value(4).toString().toStdString()}};
  }
  if (!query.value(5).isNull()) r.hash = query.value(5).toString().toStdString();
  return r;
}

// Needed where records were gathered kind by kind, since each kind's run is ordered only within
// itself.
void SortBySeq(std::vector<JournalRecord>& records, bool newestFirst) {
  std::sort(records.begin(), records.end(), [newestFirst](const auto& a, const auto& b) {
    return newestFirst ? a.seq > b.seq : a.seq < b.seq;
  });
}

// An exempt kind passes both the alarm code and the text filter. It is still bound by the kinds,
// time and seq asked for.
bool Exempt(const RecordFilter& filter, const std::string& kind) {
  return std::find(filter.exempt.begin(), filter.exempt.end(), kind) != filter.exempt.end();
}

// Placeholders for an IN list: 3 gives "?,?,?". The caller must then bind exactly as many values,
// in the list's place among the other placeholders.
QString Marks(std::size_t count) {
  QStringList marks;
  for (std::size_t i = 0; i < count; ++i) marks << QStringLiteral("?");
  return marks.join(QLatin1Char(','));
}

// Keeps the records of the filter's alarm code, but for its exempt kinds; binds the exempt
// kinds, then the code (see BindCode).
QString CodeClause(const RecordFilter& filter) {
  // BindCode tests the same condition: a clause without its values, or values without their
  // clause, would shift every later placeholder.
  if (!filter.alarmCode) return {};
  // A record with no code in its fields extracts as NULL, which equals nothing, so it is dropped
  // unless its kind is exempt.
  const QString code = QStringLiteral("json_extract(fields, '$.code') = ?");
  if (filter.exempt.empty()) return QStringLiteral(" AND ") + code;
  // AND binds tighter than OR, so without the outer parentheses a record with the right code would
  // pass whatever its time, seq or kind.
  return QStringLiteral(" AND (kind IN (%1) OR %2)").arg(Marks(filter.exempt.size()), code);
}

// Values are bound by position, so this must be called exactly when the text of CodeClause is
// reached: after the values of all earlier placeholders and before those of later ones.
void BindCode(QSqlQuery& query, const RecordFilter& filter) {
  if (!filter.alarmCode) return;
  for (const std::string& kind : filter.exempt) query.addBindValue(QString::fromStdString(kind));
  query.addBindValue(*filter.alarmCode);
}

}  // namespace

JournalReader::JournalReader(QString path, const char* role, int busyTimeoutMs)
    : connection_(std::move(path), JournalConnection::Mode::ReadOnly, role, busyTimeoutMs) {}

// Always returns false, so a bool method can fail in one statement. Methods returning an optional
// call it for the message and return nullopt themselves. The text in error_ has meaning only after
// a call that reported failure.
bool JournalReader::fail(const QString& what) {
  error_ = QStringLiteral("журнал %1 не читается: %2").arg(path(), what);
  return false;
}

// Cheap to repeat once connected, which is why each query may begin with it.
bool JournalReader::open() {
  if (isOpen()) {
    // A file still being brought up to this version by its writer (a new journal is made
    // step by step) gains tables and the hash column after this reader first looked: look
    // again until it holds them all, or its records would be read without their hashes.
    if (!shape_.complete()) {
      QSqlDatabase db = connection_.database();
      JournalShape now;
      if (ReadJournalShape(db, now) && now.records) {
        // Replaced only after a successful look that found `records`. Otherwise the earlier shape
        // stays in use and the call still succeeds, since the journal was readable before.
        shape_ = now;
        schemaVersion_ = JournalSchemaVersion(db);
      }
    }
    return true;
  }
  if (!connection_.open(&error_)) return false;
  QSqlDatabase db = connection_.database();
  schemaVersion_ = JournalSchemaVersion(db);
  // The tables read are those the file holds, whatever its user_version says.
  if (schemaVersion_ < 1 || !ReadJournalShape(db, shape_) || !shape_.records) {
    error_ = QStringLiteral("%1 не журнал консоли").arg(path());
    // Closed so that the next call starts from the beginning. Left open, it would take the
    // isOpen() branch above and accept the file just refused.
    connection_.close();
    return false;
  }
  // Tested after the check for `records`, so another program's database with a high version number
  // is reported as no journal, not as a newer one. Older versions pass, and the shape tells what
  // they lack.
  if (schemaVersion_ > kJournalSchemaVersion) {
    error_ = QStringLiteral(
                 "журнал %1 записан более новой версией программы (версия журнала %2, эта "
                 "программа читает до %3): откройте его новой версией")
                 .arg(path())
                 .arg(schemaVersion_)
                 .arg(kJournalSchemaVersion);
    connection_.close();
    return false;
  }
  return true;
}

// Streams records in seq order without collecting them. The time range includes fromMs and
// excludes toMs, afterSeq itself is excluded, and a negative limit means none. When `take` returns
// false the reading ends early, and that counts as success.
bool JournalReader::forEach(const Range& range,
                            const std::function<bool(const JournalRecord&)>& take) {
  if (!open()) return false;
  const TextSearch search(range.filter.text);
  // Unbounded in time, the time is not compared: a record whose time is stored as text
  // would compare above any number and be passed over (the publisher reads so).
  const bool timed = range.fromMs != INT64_MIN || range.toMs != INT64_MAX;
  QString sql =
      Columns(shape_) + (timed ? QStringLiteral("WHERE utc_ms >= ? AND utc_ms < ? AND seq > ?")
                               : QStringLiteral("WHERE seq > ?"));
  // No kinds given means records of every kind, unlike pageBefore, where an empty list gives an
  // empty page.
  if (!range.kinds.empty()) {
    sql += QStringLiteral(" AND kind IN (%1)").arg(Marks(range.kinds.size()));
  }
  sql += CodeClause(range.filter);
  sql += QStringLiteral(" ORDER BY seq");
  // A text is matched here, after reading: the limit then counts the records kept.
  if (range.limit >= 0 && search.empty()) sql += QStringLiteral(" LIMIT %1").arg(range.limit);
  QSqlQuery query(connection_.database());
  // Set before prepare, as Qt asks. Rows already passed need not be cached, which matters when a
  // whole journal is read.
  query.setForwardOnly(true);
  if (!query.prepare(sql)) return fail(query.lastError().text());
  if (timed) {
    query.addBindValue(QVariant::fromValue<qlonglong>(range.fromMs));
    query.addBindValue(QVariant::fromValue<qlonglong>(range.toMs));
  }
  // The binding order follows the SQL text: times if compared, then seq, kinds, and the code
  // clause last.
  query.addBindValue(QVariant::fromValue<qlonglong>(range.afterSeq));
  for (const std::string& kind : range.kinds) query.addBindValue(QString::fromStdString(kind));
  BindCode(query, range.filter);
  if (!query.exec()) return fail(query.lastError().text());
  std::int64_t kept = 0;
  while (query.next()) {
    // With a text, SQL has no LIMIT and this test ends the reading. For a limit of 2, the third
    // row is fetched but not delivered, and a limit of 0 delivers nothing.
    if (range.limit >= 0 && kept >= range.limit) return true;
    const JournalRecord record = RecordOf(query);
    if (!Exempt(range.filter, record.kind) && !search.Matches(record)) continue;
    ++kept;
    if (!take(record)) return true;
  }
  // next() returns false both at the end and on an error, so only this check tells a complete
  // reading from a broken one. Records already given to `take` are not taken back.
  if (query.lastError().isValid()) return fail(query.lastError().text());
  return true;
}

// Holds the whole range in memory. On failure the records gathered so far are dropped, so a caller
// never takes a part for the whole.
std::optional<std::vector<JournalRecord>> JournalReader::read(const Range& range) {
  std::vector<JournalRecord> records;
  if (!forEach(range, [&records](const JournalRecord& r) {
        records.push_back(r);
        return true;
      })) {
    return std::nullopt;
  }
  return records;
}

// Takes up to `limit` of the newest records of each kind, merges them and keeps the newest
// `limit`. None can be missed, since a record among the newest overall is also among the newest of
// its own kind. With a limit of 3, seqs 9, 7, 4 of one kind and 8, 2 of another give 9, 8, 7.
// beforeSeq is excluded, minSeq included.
std::optional<std::vector<JournalRecord>> JournalReader::pageBefore(
    const std::vector<std::string>& kinds, std::int64_t beforeSeq, std::int64_t minSeq, int limit,
    const RecordFilter& filter) {
  if (!open()) return std::nullopt;
  std::vector<JournalRecord> records;
  const TextSearch search(filter.text);
  // Speaks of the latest page only, and is set if the search of at least one kind was cut short.
  searchCut_ = false;
  // One snapshot for all the kinds' queries: the writer may commit between them.
  JournalTransaction snapshot(connection_.database());
  for (const std::string& kind : kinds) {
    // Decided once per kind, as each query reads a single kind. An exempt kind thus gets neither
    // the code clause nor the text match.
    const bool exempt = Exempt(filter, kind);
    const bool matchCode = filter.alarmCode && !exempt;
    const bool matchText = !search.empty() && !exempt;
    QSqlQuery query(connection_.database());
    query.setForwardOnly(true);
    // Without a text to match, SQL stops at the page; with one, the records are read on
    // until a page of them matches, but no further back than kSearchedRowsAtMost: the tabs
    // read on the GUI thread, which polls the controller.
    if (!query.prepare(Columns(shape_) +
                       QStringLiteral("WHERE kind = ? AND seq < ? AND seq >= ?%1 "
                                      "ORDER BY seq DESC LIMIT ?")
                           .arg(matchCode
                                    ? QStringLiteral(" AND json_extract(fields, '$.code') = ?")
                                    : QString()))) {
      fail(query.lastError().text());
      return std::nullopt;
    }
    query.addBindValue(QString::fromStdString(kind));
    query.addBindValue(QVariant::fromValue<qlonglong>(beforeSeq));
    query.addBindValue(QVariant::fromValue<qlonglong>(minSeq));
    // The code's placeholder stands between minSeq and LIMIT in the SQL, so it is bound between
    // them.
    if (matchCode) query.addBindValue(*filter.alarmCode);
    query.addBindValue(matchText ? kSearchedRowsAtMost : limit);
    if (!query.exec()) {
      fail(query.lastError().text());
      return std::nullopt;
    }
    int kept = 0;
    int searched = 0;
    // The count is tested first, so that no further row is fetched once the page is full.
    while (kept < limit && query.next()) {
      ++searched;
      JournalRecord record = RecordOf(query);
      if (matchText && !search.Matches(record)) continue;
      records.push_back(std::move(record));
      ++kept;
    }
    // The rows ran out at the cap with the page not full, so older matches may exist. A kind with
    // exactly that many rows sets it too, as the two cases look alike from here.
    if (matchText && kept < limit && searched >= kSearchedRowsAtMost) searchCut_ = true;
    if (query.lastError().isValid()) {
      fail(query.lastError().text());
      return std::nullopt;
    }
  }
  // Sorting must come before the cut: the records still lie kind by kind, and cutting first would
  // drop the later kinds instead of the oldest records.
  SortBySeq(records, true);
  if (records.size() > static_cast<std::size_t>(limit)) {
    records.resize(static_cast<std::size_t>(limit));
  }
  return records;
}

// The counterpart of pageBefore for newer records: oldest first, so a caller can go on from the
// last seq it received. With a text, the limit counts matches, not rows read.
std::optional<std::vector<JournalRecord>> JournalReader::after(
    const std::vector<std::string>& kinds, std::int64_t afterSeq, int limit,
    const RecordFilter& filter) {
  Range range;
  range.kinds = kinds;
  range.afterSeq = afterSeq;
  range.limit = limit;
  range.filter = filter;
  return read(range);
}

// Leaves the fields as their stored text, unparsed, so text that is not valid JSON comes through
// as it is instead of wrapped as RecordOf does.
std::optional<std::vector<RecordAsStored>> JournalReader::storedAfter(std::int64_t afterSeq,
                                                                      int limit) {
  if (!open()) return std::nullopt;
  QSqlQuery query(connection_.database());
  query.setForwardOnly(true);
  if (!query.prepare(Columns(shape_) + QStringLiteral("WHERE seq > ? ORDER BY seq LIMIT ?"))) {
    fail(query.lastError().text());
    return std::nullopt;
  }
  query.addBindValue(QVariant::fromValue<qlonglong>(afterSeq));
  query.addBindValue(limit);
  if (!query.exec()) {
    fail(query.lastError().text());
    return std::nullopt;
  }
  std::vector<RecordAsStored> records;
  while (query.next()) {
    RecordAsStored r;
    r.seq = query.value(0).toLongLong();
    r.at = {query.value(1).toLongLong(), query.value(2).toInt()};
    r.kind = query.value(3).toString().toStdString();
    r.fields = query.value(4).toString().toStdString();
    if (!query.value(5).isNull()) r.hash = query.value(5).toString().toStdString();
    records.push_back(std::move(r));
  }
  if (query.lastError().isValid()) {
    fail(query.lastError().text());
    return std::nullopt;
  }
  return records;
}

// Finds the lowest seq at or after a time. If the clock was set back, records with higher seqs may
// still carry earlier times.
std::optional<std::int64_t> JournalReader::firstSeqFrom(std::int64_t fromMs) {
  if (!open()) return std::nullopt;
  QSqlQuery query(connection_.database());
  query.prepare(QStringLiteral("SELECT min(seq) FROM records WHERE utc_ms >= ?"));
  query.bindValue(0, QVariant::fromValue<qlonglong>(fromMs));
  if (!query.exec() || !query.next()) {
    fail(query.lastError().text());
    return std::nullopt;
  }
  // min() gives one row even when nothing matches, holding NULL. The answer is then one past the
  // last seq: 121 after 120, or 1 in an empty journal.
  if (!query.value(0).isNull()) return query.value(0).toLongLong();
  // Ends this statement before lastSeq() runs its own on the same connection.
  query.finish();
  const auto last = lastSeq();
  if (!last) return std::nullopt;
  return *last + 1;
}

// An empty journal gives 0, not nullopt, which is kept for failures.
std::optional<std::int64_t> JournalReader::lastSeq() {
  if (!open()) return std::nullopt;
  QSqlQuery query(connection_.database());
  if (!query.exec(QStringLiteral("SELECT coalesce(max(seq), 0) FROM records")) || !query.next()) {
    fail(query.lastError().text());
    return std::nullopt;
  }
  return query.value(0).toLongLong();
}

std::optional<std::int64_t> JournalReader::eventCount(std::int64_t upToSeq) {
  if (!open()) return std::nullopt;
  QSqlError error;
  const std::optional<std::int64_t> count =
      StoredEventCount(connection_.database(), upToSeq, &error);
  if (!count) fail(error.text());
  return count;
}

// Gives 0 when the journal holds no record of this kind.
std::optional<std::int64_t> JournalReader::lastSeqOf(const std::string& kind) {
  if (!open()) return std::nullopt;
  QSqlQuery query(connection_.database());
  query.prepare(QStringLiteral("SELECT coalesce(max(seq), 0) FROM records WHERE kind = ?"));
  query.bindValue(0, QString::fromStdString(kind));
  if (!query.exec() || !query.next()) {
    fail(query.lastError().text());
    return std::nullopt;
  }
  return query.value(0).toLongLong();
}

// Both time bounds are included, unlike the ranges of forEach and samples: from 1000 to 2000, a
// record at 2000 is counted here and left out there. beforeSeq is excluded.
std::optional<std::int64_t> JournalReader::countBefore(const std::string& kind, std::int64_t fromMs,
                                                       std::int64_t toMs, std::int64_t beforeSeq) {
  if (!open()) return std::nullopt;
  QSqlQuery query(connection_.database());
  // Along the (kind, utc_ms) index: only the records of that time are visited.
  query.prepare(
      QStringLiteral("SELECT count(*) FROM records WHERE kind = ? AND utc_ms >= ? "
                     "AND utc_ms <= ? AND seq < ?"));
  query.bindValue(0, QString::fromStdString(kind));
  query.bindValue(1, QVariant::fromValue<qlonglong>(fromMs));
  query.bindValue(2, QVariant::fromValue<qlonglong>(toMs));
  query.bindValue(3, QVariant::fromValue<qlonglong>(beforeSeq));
  if (!query.exec() || !query.next()) {
    fail(query.lastError().text());
    return std::nullopt;
  }
  return query.value(0).toLongLong();
}

// Both ends are excluded: after 10 and before 15 counts seqs 11 to 14.
std::optional<std::int64_t> JournalReader::countBetween(const std::string& kind,
                                                        std::int64_t afterSeq,
                                                        std::int64_t beforeSeq) {
  if (!open()) return std::nullopt;
  QSqlQuery query(connection_.database());
  query.prepare(
      QStringLiteral("SELECT count(*) FROM records WHERE kind = ? AND seq > ? AND seq < ?"));
  query.addBindValue(QString::fromStdString(kind));
  query.addBindValue(QVariant::fromValue<qlonglong>(afterSeq));
  query.addBindValue(QVariant::fromValue<qlonglong>(beforeSeq));
  if (!query.exec() || !query.next()) {
    fail(query.lastError().text());
    return std::nullopt;
  }
  return query.value(0).toLongLong();
}

// Totals the batches from minSeq up to, but not including, beforeSeq. SQL sums them unless a text
// is given, in which case each record must be read and matched. The two ways must agree on the
// weight, the places and the filter, so a change to one needs the same in the other.
std::optional<JournalReader::BatchTotals> JournalReader::batchTotals(std::int64_t minSeq,
                                                                     std::int64_t beforeSeq,
                                                                     const RecordFilter& filter) {
  if (!open()) return std::nullopt;
  // Zero or a negative beforeSeq means no upper end.
  const std::int64_t upTo = beforeSeq > 0 ? beforeSeq : INT64_MAX;
  BatchTotals totals;
  std::optional<int> places;
  if (!filter.text.empty()) {
    Range range;
    range.kinds = {kind::kBatch};
    // afterSeq is exclusive, so a minSeq of 40 becomes "seq > 39" and record 40 is counted.
    range.afterSeq = minSeq - 1;
    range.filter = filter;
    const bool read = forEach(range, [&](const JournalRecord& r) {
      // The range carries no upper seq. Records arrive in seq order, so the first one at or past
      // the end means that no later one can count, and stopping there is still a successful read.
      if (r.seq >= upTo) return false;
      ++totals.count;
      // A batch without a net weight is counted but adds nothing to the sum.
      totals.netKg += r.Number("net_kg").value_or(0.0);
      // The widest precision among the batches wins: 1 and 2 places give 2. `places` starts empty,
      // not at the default, or a journal of one-place batches would be totalled with the default's
      // places.
      places = std::max(places.value_or(0), KgPlaces(r));
      return true;
    });
    if (!read) return std::nullopt;
    totals.places = places.value_or(kDefaultKgPlaces);
    return totals;
  }
  QSqlQuery query(connection_.database());
  // The places as KgPlaces reads them: a record without them (or with no sane number) has
  // three.
  query.prepare(QStringLiteral("SELECT count(*), total(json_extract(fields, '$.net_kg')), "
                               "max(CASE WHEN typeof(json_extract(fields, '$.decimals')) = "
                               "'integer' AND json_extract(fields, '$.decimals') BETWEEN 0 AND 6 "
                               "THEN json_extract(fields, '$.decimals') ELSE %1 END) "
                               "FROM records WHERE kind = ? AND seq >= ? AND seq < ?")
                    .arg(kDefaultKgPlaces) +
                CodeClause(filter));
  query.addBindValue(QString::fromLatin1(kind::kBatch));
  query.addBindValue(QVariant::fromValue<qlonglong>(minSeq));
  query.addBindValue(QVariant::fromValue<qlonglong>(upTo));
  // CodeClause ends the SQL, so its values are bound last.
  BindCode(query, filter);
  if (!query.exec() || !query.next()) {
    fail(query.lastError().text());
    return std::nullopt;
  }
  totals.count = query.value(0).toLongLong();
  // total() gives 0.0 over no rows, where sum() would give NULL.
  totals.netKg = query.value(1).toDouble();
  // With no batch matched max() is NULL, and `places` keeps the value BatchTotals starts with.
  if (!query.value(2).isNull()) totals.places = query.value(2).toInt();
  return totals;
}

std::optional<std::int64_t> JournalReader::misstoredRecords() {
  if (!open()) return std::nullopt;
  QSqlDatabase db = connection_.database();
  const auto count = CountMisstoredRecords(db);
  if (!count) fail(db.lastError().text());
  return count;
}

std::optional<std::int64_t> JournalReader::ackedSeq(const QString& consumer) {
  if (!open()) return std::nullopt;
  QSqlQuery query(connection_.database());
  query.prepare(QStringLiteral("SELECT acked_seq FROM publish_state WHERE consumer = ?"));
  query.bindValue(0, consumer);
  if (!query.exec()) {
    fail(query.lastError().text());
    return std::nullopt;
  }
  // A consumer with no row reads as 0, the same as one that has acknowledged nothing. Only a
  // failed query gives nullopt.
  return query.next() ? query.value(0).toLongLong() : 0;
}

std::optional<std::string> JournalReader::streamId() {
  if (!open()) return std::nullopt;
  if (!shape_.meta) return std::string();  // versions before 3 kept no stream id
  QSqlQuery query(connection_.database());
  if (!query.exec(QStringLiteral("SELECT value FROM journal_meta WHERE key = 'stream'"))) {
    fail(query.lastError().text());
    return std::nullopt;
  }
  // A table without the stream's row gives the same empty id as a file without the table.
  return query.next() ? query.value(0).toString().toStdString() : std::string();
}

// Includes fromMs and excludes toMs, so adjoining ranges share no sample.
std::optional<std::vector<TrendSample>> JournalReader::samples(std::int64_t fromMs,
                                                               std::int64_t toMs) {
  if (!open()) return std::nullopt;
  std::vector<TrendSample> samples;
  // An empty trend, not an error: querying the absent table would fail.
  if (!shape_.samples) return samples;  // the first version kept no trend
  QSqlQuery query(connection_.database());
  query.setForwardOnly(true);
  query.prepare(
      QStringLiteral("SELECT utc_ms, min, max, last, sum, dosing, link_up "
                     "FROM samples WHERE utc_ms >= ? AND utc_ms < ? ORDER BY utc_ms"));
  query.bindValue(0, QVariant::fromValue<qlonglong>(fromMs));
  query.bindValue(1, QVariant::fromValue<qlonglong>(toMs));
  if (!query.exec()) {
    fail(query.lastError().text());
    return std::nullopt;
  }
  while (query.next()) {
    TrendSample s;
    s.utcMs = query.value(0).toLongLong();
    // `last` alone decides whether there was a weight. NULLs convert to 0.0 below, so min, max and
    // last mean something only when this is true.
    s.hasWeight = !query.value(3).isNull();
    s.min = query.value(1).toDouble();
    s.max = query.value(2).toDouble();
    s.last = query.value(3).toDouble();
    // As with the weight, a NULL sum reads as 0.0, and only this flag tells it from a real zero.
    s.hasSum = !query.value(4).isNull();
    s.sum = query.value(4).toDouble();
    s.dosing = query.value(5).toInt() != 0;
    s.linkUp = query.value(6).toInt() != 0;
    samples.push_back(s);
  }
  return samples;
}

}  // namespace ormik

/*
 * Reads the plant database and turns its rows into looks, journal records and worded failures.
 * ReadPlantLook works in one read-only transaction: it lists the streams with their heads and last
 * batches, groups them by scale, and has FollowTrail read the order records of each scale's first
 * stream. The trails belong to the caller and carry that progress from one look to the next, so a
 * look reads only what was added since. ReadStreamRecords and ReadStreamHead run one statement
 * each and open no transaction themselves.
 */
#include "PlantDbReads.h"

#include <charconv>
#include <set>

#include "JournalJson.h"
#include "JournalKinds.h"
#include "JsonbText.h"
#include "LiveScale.h"
#include "OrderFollow.h"

namespace ormik {

namespace {

// A running order's records are read this many a statement, a few statements a look.
constexpr int kOrderPage = 2000;
// At 2000 records a page this makes at most 20000 a stream in one look; a longer backlog is caught
// up over several looks.
constexpr int kOrderPagesPerLook = 10;

// ReadPlantLook reads the columns by number: 0 to 6 the stream, 7 to 9 its head, 10 to 15 its last
// batch, 16 the server's time. The left joins keep a stream without records, with nulls in their
// columns. The sort brings a scale's rows together, the latest seen first, and the grouping and
// the choice of the order's stream both rest on it.
constexpr char kLookSql[] =
    "SELECT s.stream, s.scale, s.host, s.port, ormik.utc_ms(s.first_seen),"
    " ormik.utc_ms(s.last_seen), coalesce(s.problem, ''),"
    " h.seq, ormik.utc_ms(h.at), h.utc_offset_s,"
    " b.seq, ormik.utc_ms(b.at), b.utc_offset_s, b.kind, b.fields, b.hash,"
    " ormik.utc_ms(now())"
    " FROM ormik.scales s"
    " LEFT JOIN LATERAL (SELECT r.seq, r.at, r.utc_offset_s FROM ormik.records r"
    "  WHERE r.stream = s.stream ORDER BY r.seq DESC LIMIT 1) h ON true"
    " LEFT JOIN LATERAL (SELECT r.seq, r.at, r.utc_offset_s, r.kind, r.fields, r.hash"
    "  FROM ormik.records r WHERE r.stream = s.stream AND r.kind = 'batch'"
    "  ORDER BY r.seq DESC LIMIT 1) b ON true"
    " ORDER BY s.scale, s.last_seen DESC, s.stream LIMIT $1";

// The stream's last order_start and order_end, along the (stream, kind, seq) index.
constexpr char kOrderEndsSql[] =
    "SELECT (SELECT max(seq) FROM ormik.records WHERE stream = $1 AND kind = 'order_start'),"
    " (SELECT max(seq) FROM ormik.records WHERE stream = $1 AND kind = 'order_end')";

// A null $3 takes every kind. The bound on seq is exclusive, so the last seq read is passed as is
// to get the next page. StoredOfRow relies on this column order.
constexpr char kRecordsSql[] =
    "SELECT seq, ormik.utc_ms(at), utc_offset_s, kind, fields, hash FROM ormik.records"
    " WHERE stream = $1 AND seq > $2 AND ($3::text[] IS NULL OR kind = ANY($3::text[]))"
    " ORDER BY seq LIMIT $4";

constexpr char kHeadSql[] = "SELECT coalesce(max(seq), 0) FROM ormik.records WHERE stream = $1";

std::string Number(std::int64_t value) {
  return std::to_string(value);
}

// Reads the stream's order records on from the trail; false when the database failed.
bool FollowTrail(PgConnection& db, const std::string& stream, std::int64_t headSeq,
                 OrderTrail& trail, int timeoutMs, std::string& error) {
  if (!trail.begun) {
    const PgResult ends = db.Exec(kOrderEndsSql, {stream}, timeoutMs);
    if (!ends.ok()) {
      error = ReadFailure(db, ends, "чтение заказов");
      return false;
    }
    // max over no records is null and is read as 0, so a stream with neither start nor end counts
    // as having no running order.
    const std::int64_t start = ends.IsNull(0, 0) ? 0 : ends.Integer(0, 0);
    const std::int64_t end = ends.IsNull(0, 1) ? 0 : ends.Integer(0, 1);
    trail.running.reset();
    // An order runs from its start on; without one after the last end, none runs.
    trail.lastSeq = start > end ? start - 1 : headSeq;
    trail.begun = true;
  }
  const std::string kinds = TextArray(OrderFollowKinds());
  for (int page = 0; page < kOrderPagesPerLook && trail.lastSeq < headSeq; ++page) {
    const PgResult rows =
        db.Exec(kRecordsSql, {stream, Number(trail.lastSeq), kinds, Number(kOrderPage)}, timeoutMs);
    if (!rows.ok()) {
      error = ReadFailure(db, rows, "чтение заказов");
      return false;
    }
    for (int r = 0; r < rows.rows(); ++r) {
      if (const std::optional<JournalRecord> record = RecordOfRow(rows, r, 0)) {
        FollowOrder(trail.running, *record);
      }
      // Moves on even when the record's fields could not be read, or the same row would come back
      // on each page.
      trail.lastSeq = rows.Integer(r, 0);
    }
    // The look's snapshot holds nothing more of these kinds up to its head.
    if (rows.rows() < kOrderPage) trail.lastSeq = headSeq;
  }
  return true;
}

}  // namespace

std::string TextArray(const std::vector<std::string>& texts) {
  return TextArrayLiteral(std::vector<std::optional<std::string>>(texts.begin(), texts.end()));
}

// from_chars ignores the locale, so the decimal sign is a point everywhere. Text that does not
// start with a number gives 0.0, and "12.5 kg" gives 12.5.
double RealOfText(const std::string& text) {
  double value = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::string ReadFailure(const PgConnection& db, const PgResult& result, const char* what) {
  // Asked first, so that a lost connection is not told as a statement the server refused.
  if (!db.connected()) return "нет связи с базой завода: " + result.error();
  if (result.sqlState() == "42501")
    return "нет прав на " + std::string(what) + ": " + result.error();
  if (result.sqlState() == "42P01" || result.sqlState() == "3F000") {
    return "в базе нет схемы ormik (консоли ещё не передавали журналы): " + result.error();
  }
  return "база не выполнила " + std::string(what) + ": " + result.error();
}

// Takes six columns in a row from `column`: seq, UTC milliseconds, offset, kind, fields, hash.
// That is 0 for kRecordsSql and 10 for the batch in kLookSql. The fields stay as unparsed text,
// and a null hash stays apart from an empty one.
RecordAsStored StoredOfRow(const PgResult& result, int row, int column) {
  RecordAsStored stored;
  stored.seq = result.Integer(row, column);
  stored.at.utcMs = result.Integer(row, column + 1);
  stored.at.utcOffsetS = static_cast<std::int32_t>(result.Integer(row, column + 2));
  stored.kind = result.Text(row, column + 3);
  stored.fields = result.Text(row, column + 4);
  if (!result.IsNull(row, column + 5)) stored.hash = result.Text(row, column + 5);
  return stored;
}

// Unlike the stored form, this parses the fields, gives nothing if they do not parse, and turns a
// null hash into an empty text.
std::optional<JournalRecord> RecordOfRow(const PgResult& result, int row, int column) {
  RecordAsStored stored = StoredOfRow(result, row, column);
  JournalRecord record;
  if (!FieldsFromJson(stored.fields, record.fields)) return std::nullopt;
  record.seq = stored.seq;
  record.at = stored.at;
  record.kind = std::move(stored.kind);
  record.hash = stored.hash.value_or(std::string());
  return record;
}

std::optional<DbLook> ReadPlantLook(PgConnection& db, OrderTrails& trails, int timeoutMs,
                                    std::string& error) {
  // One snapshot: the heads, the batches and the orders agree with each other.
  const PgResult begin = db.Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {}, timeoutMs);
  if (!begin.ok()) {
    error = ReadFailure(db, begin, "чтение");
    return std::nullopt;
  }
  // Ends the transaction so that the connection is not left inside it. The rollback's own result
  // is ignored, and `error` keeps the first reason.
  const auto fail = [&db, timeoutMs]() -> std::optional<DbLook> {
    if (db.connected()) db.Exec("ROLLBACK", {}, timeoutMs);
    return std::nullopt;
  };
  const PgResult rows = db.Exec(kLookSql, {Number(kMaxLookedStreams)}, timeoutMs);
  if (!rows.ok()) {
    error = ReadFailure(db, rows, "чтение списка весов");
    return fail();
  }
  DbLook look;
  std::set<std::string> followed;
  for (int r = 0; r < rows.rows(); ++r) {
    if (!rows.IsNull(r, 16)) look.dbNowMs = rows.Integer(r, 16);
    const std::string name = rows.Text(r, 1);
    // Comparing with the last scale is enough because the rows are sorted by name: A, A, B makes
    // two scales.
    if (look.scales.empty() || look.scales.back().name != name) {
      look.scales.emplace_back();
      look.scales.back().name = name;
    }
    DbScale& scale = look.scales.back();
    DbStream stream;
    stream.stream = rows.Text(r, 0);
    stream.host = rows.Text(r, 2);
    stream.port = rows.Text(r, 3);
    stream.firstSeenMs = rows.Integer(r, 4);
    stream.lastSeenMs = rows.Integer(r, 5);
    stream.problem = rows.Text(r, 6);
    if (!rows.IsNull(r, 7)) {
      stream.headSeq = rows.Integer(r, 7);
      stream.headAt = WallTime{rows.Integer(r, 8), static_cast<std::int32_t>(rows.Integer(r, 9))};
    }
    if (!rows.IsNull(r, 10)) {
      std::optional<JournalRecord> batch = RecordOfRow(rows, r, 10);
      // Looks across all the scale's streams and compares times, since a seq counts within its own
      // stream. On equal times the earlier row stays.
      if (batch && (!scale.lastBatch || batch->at.utcMs > scale.lastBatch->at.utcMs)) {
        scale.lastBatch = std::move(batch);
      }
    }
    // The running order is the latest journal's (the first row of the scale).
    if (scale.streams.empty()) {
      // A stream not followed before gets a new trail here, which FollowTrail begins by finding
      // its last start and end.
      OrderTrail& trail = trails[stream.stream];
      followed.insert(stream.stream);
      if (!FollowTrail(db, stream.stream, stream.headSeq, trail, timeoutMs, error)) return fail();
      // False while pages remain to be read; the order as far as it was followed is still handed
      // over.
      scale.orderKnown = trail.lastSeq >= stream.headSeq;
      if (trail.running) scale.order = SnapshotOf(*trail.running);
    }
    // Must come after the check for the first stream above, which tests whether the list is still
    // empty, and after the last use of `stream`, which is moved from here.
    scale.streams.push_back(std::move(stream));
  }
  // With no streams there is no row to carry the server's time, so it is asked for separately.
  if (rows.rows() == 0) {
    const PgResult now = db.Exec("SELECT ormik.utc_ms(now())", {}, timeoutMs);
    if (now.ok()) look.dbNowMs = now.Integer(0, 0);
  }
  for (auto it = trails.begin(); it != trails.end();) {
    // Drops the trails of streams that are no longer the first of a scale. One that returns later
    // begins again from its last order.
    it = followed.count(it->first) != 0 ? std::next(it) : trails.erase(it);
  }
  const PgResult commit = db.Exec("COMMIT", {}, timeoutMs);
  if (!commit.ok()) {
    error = ReadFailure(db, commit, "чтение");
    return std::nullopt;
  }
  return look;
}

std::optional<std::vector<RecordAsStored>> ReadStreamRecords(PgConnection& db,
                                                             const std::string& stream,
                                                             std::int64_t afterSeq, int limit,
                                                             int timeoutMs, std::string& error) {
  const PgResult rows =
      db.Exec(kRecordsSql, {stream, Number(afterSeq), std::nullopt, Number(limit)}, timeoutMs);
  if (!rows.ok()) {
    error = ReadFailure(db, rows, "чтение журнала");
    return std::nullopt;
  }
  std::vector<RecordAsStored> records;
  records.reserve(static_cast<std::size_t>(rows.rows()));
  for (int r = 0; r < rows.rows(); ++r) records.push_back(StoredOfRow(rows, r, 0));
  return records;
}

std::optional<std::int64_t> ReadStreamHead(PgConnection& db, const std::string& stream,
                                           int timeoutMs, std::string& error) {
  const PgResult head = db.Exec(kHeadSql, {stream}, timeoutMs);
  if (!head.ok()) {
    error = ReadFailure(db, head, "чтение журнала");
    return std::nullopt;
  }
  // The aggregate returns a row even for a stream without records, and coalesce makes its head 0.
  return head.Integer(0, 0);
}

}  // namespace ormik

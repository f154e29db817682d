/*
 * Keeps the plant's copy of the journal in PostgreSQL's ormik schema over one PgConnection. Ready
 * comes first: it connects if need be and checks or makes the schema, once for each connection.
 * Head, Insert, Audit and Touch only run their statement and fail when no connection is open. A
 * failure shows in the return value, with its words in error_, mostly put there by Fail. A
 * statement that outlasts its time closes the connection, so the next Ready starts over. Records
 * are compared inside the server, so a page is not read back to be checked.
 */
#include "PgPlantStore.h"

#include <charconv>

#include "JsonbText.h"
#include "PlantDbSchema.h"

namespace ormik {

namespace {

// Taken for the schema's making: consoles that find it missing together make it once.
constexpr char kSchemaLock[] = "SELECT pg_advisory_xact_lock(7956806412650852401);\n";

// Head reads these columns by position, so their order here and the indexes there go together.
constexpr char kHeadSql[] =
    "SELECT seq, ormik.utc_ms(at), utc_offset_s, kind, fields, hash FROM ormik.records "
    "WHERE stream = $1 ORDER BY seq DESC LIMIT 1";

// One statement, so one transaction: the page's records the database holds already are
// compared first (in the statement's snapshot, which does not see what it adds), and when
// one differs nothing is added.
constexpr char kInsertHead[] =
    "WITH page (seq, utc_ms, utc_offset_s, kind, fields, data, hash) AS (VALUES ";
// min() over no rows gives NULL, so a NULL from `differing` means that all the page's records
// already held agree, and only then do the insert and the update of last_seen act. A record
// without a hash is compared by its contents instead. Records already held are passed over by ON
// CONFLICT, so a page sent twice adds nothing the second time.
constexpr char kInsertTail[] =
    "), differing AS ("
    " SELECT min(p.seq) AS seq FROM page p"
    " JOIN ormik.records r ON r.stream = $1 AND r.seq = p.seq"
    " WHERE r.hash IS DISTINCT FROM p.hash"
    " OR (p.hash IS NULL AND (r.kind, r.fields, r.at, r.utc_offset_s) IS DISTINCT FROM"
    " (p.kind, p.fields, ormik.ms_time(p.utc_ms), p.utc_offset_s))),"
    " added AS ("
    " INSERT INTO ormik.records (stream, seq, at, utc_offset_s, kind, fields, data, hash, scale,"
    " host)"
    " SELECT $1, p.seq, ormik.ms_time(p.utc_ms), p.utc_offset_s, p.kind, p.fields, p.data, p.hash,"
    " $2, $3 FROM page p WHERE (SELECT seq FROM differing) IS NULL ORDER BY p.seq"
    " ON CONFLICT DO NOTHING RETURNING 1),"
    " seen AS ("
    " UPDATE ormik.scales SET last_seen = now()"
    " WHERE stream = $1 AND (SELECT seq FROM differing) IS NULL RETURNING 1)"
    " SELECT (SELECT seq FROM differing), (SELECT count(*) FROM added), (SELECT count(*) FROM "
    "seen)";

constexpr int kInsertShared = 3;  // $1 stream, $2 scale, $3 host
constexpr int kInsertPerRecord = 7;

// Each record the database holds must carry the journal's hash, and its stored contents
// must give that hash over the journal's hash before it.
constexpr char kAuditSql[] =
    "SELECT m.seq FROM unnest($2::bigint[], $3::text[], $4::text[]) AS m(seq, hash, previous)"
    " JOIN ormik.records t ON t.stream = $1 AND t.seq = m.seq"
    " WHERE t.hash IS DISTINCT FROM m.hash"
    " OR (m.hash IS NOT NULL AND ormik.chain_hash(m.previous, t.seq, t.at, t.utc_offset_s, t.kind,"
    " t.fields) IS DISTINCT FROM m.hash)"
    " ORDER BY m.seq LIMIT 1";

constexpr char kTouchSql[] =
    "INSERT INTO ormik.scales (stream, scale, host, port, problem)"
    " VALUES ($1, $2, $3, $4, nullif($5, ''))"
    " ON CONFLICT (stream) DO UPDATE SET scale = excluded.scale, host = excluded.host,"
    " port = excluded.port, last_seen = now(), problem = excluded.problem";

std::string Number(std::int64_t value) {
  return std::to_string(value);
}

bool Whole(const std::string& text, std::int64_t& value) {
  const char* end = text.data() + text.size();
  // The whole text must be the number: "12x" stops early and is refused, as are an empty text and
  // an overflow. `value` may have been written all the same, here with 12, so it counts only when
  // the result is true.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && stop == end;
}

}  // namespace

PgPlantStore::PgPlantStore(Settings settings, int wakeFd)
    : settings_(std::move(settings)), connection_(wakeFd) {}

bool PgPlantStore::Fail(const PgResult& result, const char* what) {
  const std::string role = connection_.user();
  // 42501 is PostgreSQL's code for insufficient privilege. The connection is asked about next,
  // because a time-out or a lost socket has closed it by now; what remains is the server's refusal
  // of the statement. The result is false in each case, so a caller can return it directly.
  if (result.sqlState() == "42501") {
    error_ = "у роли «" + role + "» нет прав на " + what + ": " + result.error();
  } else if (!connection_.connected()) {
    error_ = "нет связи с " + settings_.place + ": " + result.error();
  } else {
    error_ = "база " + settings_.place + " не выполнила " + what + ": " + result.error();
  }
  return false;
}

bool PgPlantStore::Ready() {
  if (connection_.connected() && schemaChecked_) return true;
  // A lost connection makes the earlier check void. When only the schema step failed, the
  // connection stays open and the next call tries that step alone.
  schemaChecked_ = false;
  if (!connection_.connected() &&
      !connection_.Connect(settings_.parameters, settings_.connectTimeoutMs)) {
    error_ = PlantDbConnectError(settings_.place, connection_.error());
    return false;
  }
  return MakeSchema();
}

bool PgPlantStore::MakeSchema() {
  const PgResult encoding = connection_.Exec("SELECT current_setting('server_encoding')", {},
                                             settings_.statementTimeoutMs);
  if (!encoding.ok()) return Fail(encoding, "запрос кодировки");
  if (encoding.Text(0, 0) != "UTF8") {
    error_ = "база " + settings_.place + " в кодировке " + encoding.Text(0, 0) +
             ", а журнал пишется в UTF8: создайте базу с ENCODING 'UTF8'";
    return false;
  }
  // The schema's version as the schema says, when it is there.
  const PgResult made = connection_.Exec("SELECT to_regclass('ormik.meta') IS NOT NULL", {},
                                         settings_.statementTimeoutMs);
  if (!made.ok()) return Fail(made, "чтение схемы ormik");
  std::int64_t version = 0;
  // to_regclass gives NULL for a missing table where a plain SELECT would fail, so a new database
  // is no error and goes on as version 0.
  if (made.Text(0, 0) == "t") {
    const PgResult found =
        connection_.Exec("SELECT value FROM ormik.meta WHERE key = 'schema_version'", {},
                         settings_.statementTimeoutMs);
    if (!found.ok()) return Fail(found, "чтение схемы ormik");
    // Whole may have left part of a number behind, so the version is put back to 0, which has the
    // script run.
    if (!Whole(found.Text(0, 0), version)) version = 0;
  }
  // A newer schema only adds to this one's: it is used as it is.
  if (version < kPlantSchemaVersion) {
    // One implicit transaction: the schema is made whole or not at all.
    const PgResult script = connection_.ExecScript(std::string(kSchemaLock) + PlantSchemaSql(),
                                                   settings_.statementTimeoutMs);
    if (!script.ok()) {
      if (script.sqlState() == "42501") {
        error_ = "в базе " + settings_.place + " нет схемы ormik версии " +
                 Number(kPlantSchemaVersion) + ", а роль «" + connection_.user() +
                 "» не может её сделать (" + script.error() +
                 "): её делает администратор базы по docs/plant-db.sql";
        return false;
      }
      return Fail(script, "создание схемы ormik");
    }
  }
  schemaChecked_ = true;
  return true;
}

std::optional<RecordAsStored> PgPlantStore::Head(const std::string& stream) {
  const PgResult result = connection_.Exec(kHeadSql, {stream}, settings_.statementTimeoutMs);
  if (!result.ok()) {
    Fail(result, "чтение ormik.records");
    return std::nullopt;
  }
  RecordAsStored head;
  // An empty stream is an answer, not a failure: it gives a default record, while nullopt means
  // the database could not tell.
  if (result.rows() == 0) return head;
  std::int64_t seq = 0, utcMs = 0, offset = 0;
  // Integer would turn unreadable text into 0 and pass it off as a real seq or time, so the texts
  // are checked here.
  if (!Whole(result.Text(0, 0), seq) || !Whole(result.Text(0, 1), utcMs) ||
      !Whole(result.Text(0, 2), offset)) {
    error_ = "база " + settings_.place + " вернула не число";
    return std::nullopt;
  }
  head.seq = seq;
  head.at = {utcMs, static_cast<std::int32_t>(offset)};
  head.kind = result.Text(0, 3);
  head.fields = result.Text(0, 4);
  if (!result.IsNull(0, 5)) head.hash = result.Text(0, 5);
  return head;
}

std::optional<PlantStore::PageOutcome> PgPlantStore::Insert(
    const std::string& stream, const ScaleIdentity& who, const std::vector<RecordAsStored>& page) {
  // The page must hold at least one record, as VALUES without a row is no SQL. PostgreSQL takes at
  // most 65535 parameters in a statement, so at 3 + 7 for each record a page can have up to 9361.
  std::string sql = kInsertHead;
  std::vector<std::optional<std::string>> params{stream, who.scale, who.host};
  params.reserve(kInsertShared + page.size() * kInsertPerRecord);
  for (std::size_t i = 0; i < page.size(); ++i) {
    // The first record takes $4 to $10; the second starts at 3 + 1 * 7 + 1 = 11 and takes $11 to
    // $17. The parameters pushed below must keep the column order of kInsertHead.
    const int first = kInsertShared + static_cast<int>(i) * kInsertPerRecord + 1;
    if (i > 0) sql += ", ";
    if (i == 0) {
      // Only the first row needs casts: the columns of a VALUES list take their types from it, and
      // the untyped parameters below follow.
      sql += "($4::bigint, $5::bigint, $6::integer, $7::text, $8::text, $9::jsonb, $10::text)";
    } else {
      sql += "($" + Number(first);
      for (int k = 1; k < kInsertPerRecord; ++k) sql += ", $" + Number(first + k);
      sql += ")";
    }
    const RecordAsStored& r = page[i];
    params.emplace_back(Number(r.seq));
    params.emplace_back(Number(r.at.utcMs));
    params.emplace_back(Number(r.at.utcOffsetS));
    params.emplace_back(r.kind);
    params.emplace_back(r.fields);
    // The fields go in twice: as the stored text, which the audit's hash is taken over, and as
    // jsonb, which does not keep the text's exact form.
    params.emplace_back(JsonbText(r.fields));
    params.emplace_back(r.hash);
  }
  sql += kInsertTail;
  const PgResult result = connection_.Exec(sql, params, settings_.statementTimeoutMs);
  if (!result.ok()) {
    Fail(result, "запись в ormik.records");
    return std::nullopt;
  }
  PageOutcome outcome;
  if (!result.IsNull(0, 0)) outcome.differsAt = result.Integer(0, 0);
  outcome.added = result.Integer(0, 1);
  return outcome;
}

std::optional<std::int64_t> PgPlantStore::Audit(const std::string& stream,
                                                const std::string& previousHash,
                                                const std::vector<RecordAsStored>& records) {
  std::string seqs = "{";
  std::vector<std::optional<std::string>> hashes;
  std::vector<std::optional<std::string>> previous;
  // Each record is paired with the hash of the one before it in the list, so the records must come
  // in journal order without gaps. With previousHash "a" and hashes "b", "c", the previous ones
  // are "a", "b". An empty previousHash goes as NULL.
  std::optional<std::string> before;
  if (!previousHash.empty()) before = previousHash;
  for (const RecordAsStored& r : records) {
    if (seqs.size() > 1) seqs += ',';
    seqs += Number(r.seq);
    hashes.push_back(r.hash);
    previous.push_back(before);
    before = r.hash;
  }
  seqs += '}';
  const PgResult result = connection_.Exec(
      kAuditSql, {stream, seqs, TextArrayLiteral(hashes), TextArrayLiteral(previous)},
      settings_.statementTimeoutMs);
  if (!result.ok()) {
    Fail(result, "проверку ormik.records");
    return std::nullopt;
  }
  // 0 means that nothing differs, otherwise it is the lowest differing seq. A record the database
  // does not hold is not reported, since the join drops it.
  return result.rows() > 0 ? result.Integer(0, 0) : 0;
}

bool PgPlantStore::Touch(const std::string& stream, const ScaleIdentity& who,
                         const std::string& problem) {
  // Makes the stream's row or renews it. An empty `problem` is stored as NULL, so a call without
  // one clears what an earlier call reported.
  const PgResult result = connection_.Exec(
      kTouchSql, {stream, who.scale, who.host, who.port, problem}, settings_.statementTimeoutMs);
  if (!result.ok()) return Fail(result, "запись в ormik.scales");
  return true;
}

}  // namespace ormik

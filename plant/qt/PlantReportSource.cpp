/*
 * Gathers a plant report's input from PostgreSQL and hands it to BuildPlantReport.
 * PlantDaysRequest() turns days into a half-open span of milliseconds; LoadPlantReport() runs all
 * its statements on one connection within one read-only transaction. The list of streams is read
 * first, because it settles the scales the later queries filter by and the streams asked one by
 * one for their earlier run and their last record. Progress is reported between statements, so a
 * stop takes effect only once the running one has ended.
 */
#include "PlantReportSource.h"

#include <QDateTime>
#include <set>

#include "JournalKinds.h"
#include "PlantDbReads.h"

namespace ormik {

namespace {

constexpr int kConnectTimeoutMs = 10000;
// A statement of the report may read a year of a plant: it is given time, not forever.
constexpr int kStatementTimeoutMs = 120000;
// Rows per FETCH. The reading loop also takes a page shorter than this as the last.
constexpr int kCursorPage = 5000;

// A NULL $1 lets every scale through. The columns of this and the other statements are read by
// position, so their order must match the reading code.
constexpr char kStreamsSql[] =
    "SELECT stream, scale, host, port, coalesce(problem, '') FROM ormik.scales"
    " WHERE $1::text[] IS NULL OR scale = ANY($1::text[]) ORDER BY scale, last_seen DESC, stream";

// The groups the report sums: the kilograms summed here, exactly, as numeric.
constexpr char kBatchesSql[] =
    "SELECT scale, coalesce(product, ''), coalesce(verdict, ''), after_gap, unobserved, decimals,"
    " count(*), sum(coalesce(net_kg, 0)), min(coalesce(net_kg, 0)), max(coalesce(net_kg, 0))"
    " FROM ormik.batches"
    " WHERE scale = ANY($1::text[]) AND at >= ormik.ms_time($2) AND at < ormik.ms_time($3)"
    " GROUP BY 1, 2, 3, 4, 5, 6";

// One row per scale and pair of user and full name, with the time of their first record in the
// period. A missing half of the pair becomes an empty string; records with neither key are left
// out.
constexpr char kOperatorsSql[] =
    "SELECT scale, coalesce(ormik.json_text(data -> 'user'), ''),"
    " coalesce(ormik.json_text(data -> 'full_name'), ''), ormik.utc_ms(min(at))"
    " FROM ormik.records"
    " WHERE scale = ANY($1::text[]) AND kind = ANY($2::text[])"
    " AND at >= ormik.ms_time($3) AND at < ormik.ms_time($4)"
    " AND (data ? 'user' OR data ? 'full_name')"
    " GROUP BY 1, 2, 3";

// The stream's last start or stop before the period, along the (stream, kind, seq) index.
constexpr char kRunBeforeSql[] =
    "SELECT seq, ormik.utc_ms(at), utc_offset_s, kind, fields, hash FROM ("
    " (SELECT * FROM ormik.records WHERE stream = $1 AND kind = 'program_start'"
    "  AND at < ormik.ms_time($2) ORDER BY seq DESC LIMIT 1)"
    " UNION ALL"
    " (SELECT * FROM ormik.records WHERE stream = $1 AND kind = 'program_stop'"
    "  AND at < ormik.ms_time($2) ORDER BY seq DESC LIMIT 1)) r"
    " ORDER BY seq DESC LIMIT 1";

// Such a cursor lives only inside a transaction and is read forwards only. The order keeps each
// stream's records together and in sequence as they reach AlarmTallies.
constexpr char kEpisodesCursorSql[] =
    "DECLARE episodes NO SCROLL CURSOR FOR"
    " SELECT stream, scale, seq, ormik.utc_ms(at), utc_offset_s, kind, fields, hash"
    " FROM ormik.records"
    " WHERE scale = ANY($1::text[]) AND kind = ANY($2::text[])"
    " AND at >= ormik.ms_time($3) AND at < ormik.ms_time($4)"
    " ORDER BY stream, seq";

// Bounded only from above: a stream silent during the period still gives its last record from
// before it.
constexpr char kHeadSql[] =
    "SELECT seq, ormik.utc_ms(at), utc_offset_s, coalesce(hash, '') FROM ormik.records"
    " WHERE stream = $1 AND at < ormik.ms_time($2) ORDER BY seq DESC LIMIT 1";

std::string Number(std::int64_t value) {
  return std::to_string(value);
}

// A row of kStreamsSql, kept because the streams are walked twice: for the runs before the period
// and for the journal heads.
struct StreamRow {
  std::string stream;
  std::string scale;
  std::string host;
  std::string port;
  std::string problem;
};

}  // namespace

PlantReportRequest PlantDaysRequest(const QDate& from, const QDate& to,
                                    std::vector<std::string> scales) {
  PlantReportRequest request;
  request.fromMs = from.startOfDay().toMSecsSinceEpoch();
  // The end is the start of the day after `to`, not 24 hours added, so a day of 23 or 25 hours at
  // a clock change is still covered exactly. For 1 to 31 December it is local midnight of 1
  // January.
  request.toMs = to.addDays(1).startOfDay().toMSecsSinceEpoch();
  request.nowMs = QDateTime::currentMSecsSinceEpoch();
  request.scales = std::move(scales);
  return request;
}

// Nullopt has two meanings: with `error` set, the database failed; with `error` untouched,
// `progress` asked to stop. An empty `progress` never stops it, and `error` may be null.
std::optional<PlantReport> LoadPlantReport(const PlantDbAccess& access,
                                           const PlantReportRequest& request,
                                           const std::function<bool(double)>& progress,
                                           QString* error) {
  std::string why;
  PgConnection db;
  const auto failed = [&](const PgResult& result, const char* what) -> std::optional<PlantReport> {
    if (error) *error = QString::fromStdString(ReadFailure(db, result, what));
    return std::nullopt;
  };
  const auto step = [&](double done) { return !progress || progress(done); };
  if (!ConnectPlantDb(db, access, kConnectTimeoutMs, why)) {
    if (error) *error = QString::fromStdString(why);
    return std::nullopt;
  }
  // One snapshot: the totals, the episodes and the heads tell of the same moment.
  const PgResult begin =
      db.Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {}, kStatementTimeoutMs);
  if (!begin.ok()) return failed(begin, "чтение");

  PlantReportInput input;
  input.fromMs = request.fromMs;
  input.toMs = request.toMs;
  input.nowMs = request.nowMs;
  // No scales in the request goes as SQL NULL, which the query reads as "all". An empty array
  // would match no row.
  const PgResult streams =
      db.Exec(kStreamsSql,
              {request.scales.empty() ? std::optional<std::string>()
                                      : std::optional<std::string>(TextArray(request.scales))},
              kStatementTimeoutMs);
  if (!streams.ok()) return failed(streams, "чтение списка весов");
  std::vector<StreamRow> rows;
  std::set<std::string> named;
  // A request that names scales keeps its own list and order, including scales without a stream.
  // Otherwise the names come from the rows, each once: A/s1, A/s2, B/s3 gives A, B, while `rows`
  // keeps all three streams.
  input.scales = request.scales;
  for (int r = 0; r < streams.rows(); ++r) {
    rows.push_back({streams.Text(r, 0), streams.Text(r, 1), streams.Text(r, 2), streams.Text(r, 3),
                    streams.Text(r, 4)});
    if (request.scales.empty() && named.insert(rows.back().scale).second) {
      input.scales.push_back(rows.back().scale);
    }
  }
  const std::string scales = TextArray(input.scales);
  const std::string from = Number(request.fromMs);
  const std::string to = Number(request.toMs);
  if (!step(0.05)) return std::nullopt;

  const PgResult batches = db.Exec(kBatchesSql, {scales, from, to}, kStatementTimeoutMs);
  if (!batches.ok()) return failed(batches, "подсчёт партий");
  for (int r = 0; r < batches.rows(); ++r) {
    // The grouping includes the flags and the decimals, so one product on one scale can give
    // several tallies, such as one for 2 decimals and one for 3.
    BatchTally t;
    t.scale = batches.Text(r, 0);
    t.product = batches.Text(r, 1);
    t.verdict = batches.Text(r, 2);
    // PostgreSQL writes a true boolean as "t" in text form.
    t.afterGap = batches.Text(r, 3) == "t";
    t.unobserved = batches.Text(r, 4) == "t";
    // NULL decimals are passed on as nothing, so TallyPlaces can tell "not recorded" from 0
    // decimals.
    t.places =
        TallyPlaces(batches.IsNull(r, 5) ? std::optional<std::int64_t>()
                                         : std::optional<std::int64_t>(batches.Integer(r, 5)));
    t.count = batches.Integer(r, 6);
    t.kg = RealOfText(batches.Text(r, 7));
    t.minKg = RealOfText(batches.Text(r, 8));
    t.maxKg = RealOfText(batches.Text(r, 9));
    input.batches.push_back(std::move(t));
  }
  if (!step(0.4)) return std::nullopt;

  const PgResult operators =
      db.Exec(kOperatorsSql, {scales, TextArray(OperatorKinds()), from, to}, kStatementTimeoutMs);
  if (!operators.ok()) return failed(operators, "чтение операторов");
  for (int r = 0; r < operators.rows(); ++r) {
    input.operators.push_back({operators.Text(r, 0), operators.Text(r, 1), operators.Text(r, 2),
                               operators.Integer(r, 3)});
  }
  // The period's own records do not show whether the program was already running when it began;
  // the last start or stop before it does. A stream with neither, or with a record that cannot be
  // read, adds nothing.
  for (const StreamRow& row : rows) {
    const PgResult run = db.Exec(kRunBeforeSql, {row.stream, from}, kStatementTimeoutMs);
    if (!run.ok()) return failed(run, "чтение запусков");
    if (run.rows() > 0) {
      if (std::optional<JournalRecord> record = RecordOfRow(run, 0, 0)) {
        input.runsBefore.push_back({row.scale, std::move(*record)});
      }
    }
  }
  if (!step(0.55)) return std::nullopt;

  // The episodes' records a page at a time: a year of alarms never sits in memory whole.
  const PgResult declared =
      db.Exec(kEpisodesCursorSql,
              {scales, TextArray(EpisodeKinds()), Number(request.fromMs - kEpisodeReachMs),
               Number(request.toMs + kEpisodeReachMs)},
              kStatementTimeoutMs);
  if (!declared.ok()) return failed(declared, "чтение аварий");
  // The cursor reaches kEpisodeReachMs beyond the period on both sides, while the tallies get the
  // period's true bounds. An alarm raised shortly before fromMs or ended shortly after toMs thus
  // has both its records read.
  AlarmTallies alarms(request.fromMs, request.toMs, request.nowMs);
  for (;;) {
    const PgResult page =
        db.Exec("FETCH " + Number(kCursorPage) + " FROM episodes", {}, kStatementTimeoutMs);
    if (!page.ok()) return failed(page, "чтение аварий");
    for (int r = 0; r < page.rows(); ++r) {
      // The record's columns start at 2, after stream and scale; a row whose fields cannot be read
      // is passed over.
      if (std::optional<JournalRecord> record = RecordOfRow(page, r, 2)) {
        // Scale goes first here, although the query returns the stream first.
        alarms.Add(page.Text(r, 1), page.Text(r, 0), *record);
      }
    }
    // 12000 records come as 5000, 5000 and 2000, and the short page ends the loop. Exactly 10000
    // take a third, empty page to end it.
    if (page.rows() < kCursorPage) break;
    if (!step(0.7)) return std::nullopt;
  }
  input.alarms = alarms.Finish();
  if (!step(0.85)) return std::nullopt;

  for (const StreamRow& row : rows) {
    const PgResult head = db.Exec(kHeadSql, {row.stream, to}, kStatementTimeoutMs);
    if (!head.ok()) return failed(head, "чтение журналов");
    // A stream whose records all come after the period has no head to show.
    if (head.rows() == 0) continue;
    ChainHead h;
    h.scale = row.scale;
    h.stream = row.stream;
    h.host = row.host;
    h.port = row.port;
    h.problem = row.problem;
    h.seq = head.Integer(0, 0);
    h.at = WallTime{head.Integer(0, 1), static_cast<std::int32_t>(head.Integer(0, 2))};
    h.hash = head.Text(0, 3);
    input.heads.push_back(std::move(h));
  }
  // All rows are in `input` by now; the commit only ends the snapshot.
  db.Exec("COMMIT", {}, kStatementTimeoutMs);
  if (!step(1.0)) return std::nullopt;
  return BuildPlantReport(input);
}

}  // namespace ormik

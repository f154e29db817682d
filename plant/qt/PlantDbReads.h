#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "JournalRecord.h"
#include "OrderProgress.h"
#include "PgConnection.h"
#include "PlantDbLook.h"
#include "RecordAsStored.h"

namespace ormik {

// What the overview and the scales' journals read from the plant database. Each runs on
// the caller's thread (never the GUI thread), every statement within `timeoutMs`; nothing,
// with the reason in `error`, when the database did not answer. The SQL only fetches: what
// the rows mean is the journal's (its records' own fields) and the overview's.

// The most streams one look reads: a plant of more is not this overview's.
inline constexpr int kMaxLookedStreams = 1000;

// Where following a stream's running order has got to, kept between looks.
struct OrderTrail {
  bool begun = false;
  std::int64_t lastSeq = 0;  // the records read go up to here
  std::optional<OrderProgress> running;
};
using OrderTrails = std::map<std::string, OrderTrail>;

// One look: every scale with its streams, the last batch and the running order (followed on
// from `trails`, which it keeps up to date), in one snapshot of the database.
std::optional<DbLook> ReadPlantLook(PgConnection& db, OrderTrails& trails, int timeoutMs,
                                    std::string& error);

// Up to `limit` records of `stream` after `afterSeq`, oldest first, as the database holds
// them (the journal's own text of their fields).
std::optional<std::vector<RecordAsStored>> ReadStreamRecords(PgConnection& db,
                                                             const std::string& stream,
                                                             std::int64_t afterSeq, int limit,
                                                             int timeoutMs, std::string& error);
// The stream's last seq in the database (0: none).
std::optional<std::int64_t> ReadStreamHead(PgConnection& db, const std::string& stream,
                                           int timeoutMs, std::string& error);

// A row's record from its columns seq, utc_ms, utc_offset_s, kind, fields, hash starting at
// `column`; nothing when its fields are no journal's text.
std::optional<JournalRecord> RecordOfRow(const PgResult& result, int row, int column);
// The same as the file stores it.
RecordAsStored StoredOfRow(const PgResult& result, int row, int column);

// A PostgreSQL text array's literal of `texts`, for a parameter.
std::string TextArray(const std::vector<std::string>& texts);  // through TextArrayLiteral
// A number the server wrote as text (numeric, double precision); 0 for none.
double RealOfText(const std::string& text);

// The statement's failure in words: what was asked, and why it did not come.
std::string ReadFailure(const PgConnection& db, const PgResult& result, const char* what);

}  // namespace ormik

#pragma once

#include <QSqlDatabase>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace ormik {

// The journal's tables. Version 1:
//   records(seq INTEGER PRIMARY KEY, utc_ms, utc_offset_s, kind, fields)  append-only
//   publish_state(consumer TEXT PRIMARY KEY, acked_seq)  how far each publisher has got
// `fields` is the record's fields as a JSON object (see JournalJson).
// Version 2 adds:
//   samples(utc_ms INTEGER PRIMARY KEY, min, max, last, sum, dosing, link_up)  the weight, one
//     row a second for the trend (TrendSample), kept for 72 hours; min, max and last are
//     NULL in a second without a weight, sum before the first sum is read
//   records_kind_seq  an index for paging one kind of record by sequence number
// Version 3 adds:
//   journal_meta(key TEXT PRIMARY KEY, value)  the journal's own facts; "stream" is a random
//     id (32 hex digits) made with the file: events carry it beside their seq
// Version 4 adds:
//   records.hash  the record's link in the hash chain (see JournalChain.h), 64 hex digits;
//     NULL for the records kept before the chain. A journal that has records when it comes
//     to version 4 gets a chain_start record, the chain's first, that names the last
//     unchained record and carries the stream id.
constexpr int kJournalSchemaVersion = 4;
constexpr int kChainSchemaVersion = 4;

// The file's stream id (journal_meta), "" when it has none or it cannot be read.
std::string JournalStreamId(QSqlDatabase& db);

// Reads PRAGMA user_version: -1 when it cannot be read.
int JournalSchemaVersion(QSqlDatabase& db);

// What the file really holds, whatever its user_version says (which anyone can set).
struct JournalShape {
  bool records = false;  // records with seq, utc_ms, utc_offset_s, kind and fields
  bool hash = false;     // records.hash
  bool samples = false;
  bool meta = false;  // journal_meta
  bool publishState = false;
  bool complete() const { return records && hash && samples && meta && publishState; }
};
// False when the file cannot be read.
bool ReadJournalShape(QSqlDatabase& db, JournalShape& shape);

// How many records have their kind or time stored in another class than the writer's
// (see JournalReader::misstoredRecords); none when the file cannot be read.
std::optional<std::int64_t> CountMisstoredRecords(QSqlDatabase& db);

// How a migration ended. Unmigratable: the file's tables are not what its version says
// and cannot be made so (it is set aside like a damaged file); Failed: the file could not
// be written (full, read-only, busy): tried again later.
enum class Migration { Done, Newer, Unmigratable, Failed };

// Brings a journal of any older version (0 is a new, empty file) up to the current one,
// one step per version, each step in its own transaction. A step adds only what the file
// does not already hold (read from the tables, not from user_version alone), so a file
// whose user_version was set back is brought up without a change to its records. The
// reason, when it does not end Done, in `error`.
Migration MigrateJournalSchema(QSqlDatabase& db, QString* error);

}  // namespace ormik

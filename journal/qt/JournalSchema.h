#pragma once

#include <QSqlDatabase>
#include <QString>

namespace ormik {

// The journal's tables. Version 1:
//   records(seq INTEGER PRIMARY KEY, utc_ms, utc_offset_s, kind, fields)  append-only
//   publish_state(consumer TEXT PRIMARY KEY, acked_seq)  how far each publisher has got
// `fields` is the record's fields as a JSON object (see JournalJson).
constexpr int kJournalSchemaVersion = 1;

// Reads PRAGMA user_version: -1 when it cannot be read.
int JournalSchemaVersion(QSqlDatabase& db);

// Brings a journal of any older version (0 is a new, empty file) up to the current one,
// one step per version, each step in its own transaction. False, with the reason in
// `error`, when a step fails or the file is from a newer program.
bool MigrateJournalSchema(QSqlDatabase& db, QString* error);

}  // namespace ormik

#pragma once

#include <QSqlDatabase>
#include <QString>

namespace ormik {

// What lies at a journal's path, from its first bytes only, so that nothing but a
// database is ever moved aside as a damaged journal.
enum class JournalFileKind {
  Absent,    // nothing there
  Empty,     // an empty file: SQLite begins a database in it
  Database,  // begins with SQLite's header, healthy or not
  Other,     // anything else (a report, a list): never the console's to move or write
};

JournalFileKind JournalFileKindAt(const QString& path);

// True for a healthy database that holds tables of its own and no journal's `records`:
// another program's database, which the console must neither migrate nor move.
bool IsAnotherProgramsDatabase(const QSqlDatabase& db);

}  // namespace ormik

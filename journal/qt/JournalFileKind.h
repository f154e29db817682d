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

// By name: opens and closes the file, which drops every POSIX lock this process holds on
// it (SQLite's own included). Only where no connection of this process has it open.
JournalFileKind JournalFileKindAt(const QString& path);

// From a descriptor already open on the file (read, never closed here): safe beside
// connections of this process. POSIX only.
JournalFileKind JournalFileKindOf(int fd);

// True for a healthy database that holds tables of its own and no journal's `records`:
// another program's database, which the console must neither migrate nor move.
bool IsAnotherProgramsDatabase(const QSqlDatabase& db);

}  // namespace ormik

#pragma once

#include <QString>

namespace ormik {

// The journal's files hold logins and full names: never anyone's to read but their
// users'. In a folder shared by a group (setgid, as the package makes /var/lib/ormik) they
// are the group's to read and write, 0660, so that every operator's console writes the
// scale's one journal; elsewhere they are the user's alone, 0600. SQLite gives the
// write-ahead log and its index the database's own mode.
unsigned JournalFileMode(const QString& folder);

// Sets `mode` on the open file `fd` when this user owns it; another user's file keeps the
// mode its owner's console gave it. False when the mode could not be set.
bool RestrictJournalFile(int fd, unsigned mode);

// The same for a file by name (the log and its index beside the journal): a regular file
// only, never through a link; a file that is not there is left so (true).
bool RestrictJournalFile(const QString& path, unsigned mode);

}  // namespace ormik

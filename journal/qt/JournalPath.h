#pragma once

#include <QString>

namespace ormik {

// The journal's file for the scale on `port`, named after the device so that two consoles
// for two scales keep their own. A scale's journal is the machine's, whoever is logged in:
// installed (see RunsInstalled), in /var/lib/ormik/ (the package makes it, group ormik);
// run from the build tree, and on Windows, in the user's data folder as before:
// ~/.local/share/ormik-console/journal-ttyUSB0.sqlite, ...\ormik-console\journal-COM1.sqlite.
// The application's name must be set ("ormik-console").
QString DefaultJournalPath(const QString& port);

// The folder of the machine's journals: /var/lib/ormik.
QString MachineJournalFolder();

// True when the running program is not the one in the build tree it was built in: it was
// installed (the package, `cmake --install`). Tests and tools/run.sh run in the build tree.
bool RunsInstalled();
// The same decision on given folders: the executable's and the build tree's.
bool IsInstalledLocation(const QString& executableFolder, const QString& buildTree);

// "journal-<device's base name>.sqlite", with characters unsafe in a file name replaced.
QString JournalFileName(const QString& port);

}  // namespace ormik

#pragma once

#include <QString>

namespace ormik {

// The journal's file for the scale on `port`, in the user's data folder, named after
// the device so that two consoles for two scales keep their own:
// ~/.local/share/ormik-console/journal-ttyUSB0.sqlite, ...\ormik-console\journal-COM1.sqlite.
// The application's name must be set ("ormik-console").
QString DefaultJournalPath(const QString& port);

// "journal-<device's base name>.sqlite", with characters unsafe in a file name replaced.
QString JournalFileName(const QString& port);

}  // namespace ormik

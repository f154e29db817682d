#pragma once

#include <QString>

namespace ormik {

// Qt's own texts (the file and print dialogs, the calendar, the standard buttons) in
// Russian whatever LANG says: the operators read Russian, and a console started by a
// service or from a bare session may run under LANG=C. Loads Qt's Russian catalogues from
// the system's Qt translations folder (Debian: qt6-translations-l10n) and makes Russian the
// default locale of the widgets made afterwards (month and day names). Call after the
// application object exists. The reason in `error` when the catalogue is missing.
bool InstallRussianQtTranslations(QString* error = nullptr);

}  // namespace ormik

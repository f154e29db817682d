/*
 * Sets the default locale and then tries each catalogue on its own, so a missing one neither
 * undoes the locale nor keeps the other from loading.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ormik {

bool InstallRussianQtTranslations(QString* error) {
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  QLocale::setDefault(russian);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  bool all = true;
  // qtbase: the dialogs and buttons; qtserialport: the serial port's own messages.
  for (const char* catalogue : {"qtbase", "qtserialport"}) {
    // Owned by the application, because a translator must live as long as it is installed.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(russian, QLatin1String(catalogue), QStringLiteral("_"), folder) &&
        QCoreApplication::installTranslator(translator)) {
      continue;
    }
    delete translator;
    // Only the first failure is reported: with both missing, the text names qtbase.
    if (all && error) {
      *error = QStringLiteral("нет перевода Qt %1_ru в %2 (пакет qt6-translations-l10n)")
                   .arg(QLatin1String(catalogue), folder);
    }
    all = false;
  }
  return all;
}

}  // namespace ormik

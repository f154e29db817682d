/*
 * Walks a fixed list of three folders for a plugin file and returns the first instance the
 * caller's test accepts; a file that fails to load or is of another kind does not end the search.
 */
#include "ModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace ormik {

QObject* LoadModuleInstance(const QString& fileName, const QString& what,
                            const std::function<bool(QObject*)>& fits, QString* tried) {
  const QString appDir = QCoreApplication::applicationDirPath();
  const QStringList folders = {appDir,
                               QDir(appDir).filePath(QStringLiteral(ORMIK_MODULE_INSTALL_DIR)),
                               QStringLiteral(ORMIK_MODULE_BUILD_DIR)};
  for (const QString& folder : folders) {
    const QString file = QDir(folder).filePath(fileName);
    if (!QFileInfo::exists(file)) continue;
    // Destroying the QPluginLoader does not unload the library, so the returned instance outlives
    // this local.
    QPluginLoader module(file);
    QObject* const instance = module.instance();
    if (instance && fits(instance)) return instance;
    // A later folder may still succeed with this text set, so it has meaning only beside a null
    // result.
    if (tried->isEmpty()) {
      *tried = instance ? QStringLiteral("%1: не модуль %2").arg(file, what) : module.errorString();
    }
  }
  if (tried->isEmpty()) *tried = QStringLiteral("%1 не найден").arg(fileName);
  return nullptr;
}

}  // namespace ormik

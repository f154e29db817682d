/*
 * Looks for plugin files in an ordered list of folders, opens the first whose root object the
 * caller accepts, and remembers by file name where it came from. FoundModule walks the same
 * folders but checks only that the file exists, so it can name a file that LoadModuleInstance
 * would pass over.
 */
#include "ModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QPluginLoader>

#include "FileSha256.h"

namespace ormik {

namespace {

// Opened on the GUI thread, read there: by file name, where it came from.
QMap<QString, QString>& Opened() {
  static QMap<QString, QString> opened;
  return opened;
}

}  // namespace

std::vector<ModuleFile> KnownModules() {
  return {{"mqtt_sha256", QStringLiteral(ORMIK_MQTT_MODULE_FILE)},
          {"modbus_sha256", QLatin1String(kModbusModuleFile)},
          {"plantdb_sha256", QStringLiteral(ORMIK_PLANTDB_MODULE_FILE)}};
}

QStringList ModuleFolders() {
  QString executable;
  ExecutableToHash(&executable);
  // applicationDirPath needs a QCoreApplication; before one exists, the folder is taken from the
  // executable's own path.
  const QString appDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                      : QFileInfo(executable).absolutePath();
  return {appDir, QDir(appDir).filePath(QStringLiteral(ORMIK_MODULE_INSTALL_DIR)),
          QStringLiteral(ORMIK_MODULE_BUILD_DIR)};
}

QString FoundModule(const QString& fileName) {
  for (const QString& folder : ModuleFolders()) {
    const QString file = QDir(folder).filePath(fileName);
    if (QFileInfo::exists(file)) return QFileInfo(file).absoluteFilePath();
  }
  return {};
}

QString OpenedModule(const QString& fileName) {
  return Opened().value(fileName);
}

QObject* LoadModuleInstance(const QString& fileName, const QString& what,
                            const std::function<bool(QObject*)>& fits, QString* tried) {
  for (const QString& folder : ModuleFolders()) {
    const QString file = QDir(folder).filePath(fileName);
    if (!QFileInfo::exists(file)) continue;
    // The loader's destructor does not unload the plugin, so the instance stays valid after this
    // local is gone.
    QPluginLoader module(file);
    QObject* const instance = module.instance();
    if (instance && fits(instance)) {
      Opened().insert(fileName, QFileInfo(file).absoluteFilePath());
      return instance;
    }
    // The first failure is kept over later ones, so the caller hands in an empty string.
    if (tried->isEmpty()) {
      *tried = instance ? QStringLiteral("%1: не модуль %2").arg(file, what) : module.errorString();
    }
  }
  if (tried->isEmpty()) *tried = QStringLiteral("%1 не найден").arg(fileName);
  return nullptr;
}

}  // namespace ormik

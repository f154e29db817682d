#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace ormik {

// The optional network parts (MQTT, Modbus) are plugins that a console not using them never
// loads. A module is looked for beside the program (the build tree), in the installed
// library folder, and where the build put it (tests run from other folders). It is never
// unloaded: its code stays in use until the program ends.
//
// The first file found that gives an instance `fits` takes is returned; otherwise null,
// with the first reason in `tried`: the loader's own, "FILE: не модуль WHAT" for a plugin of
// another kind, or "FILE не найден".
QObject* LoadModuleInstance(const QString& fileName, const QString& what,
                            const std::function<bool(QObject*)>& fits, QString* tried);

// The Modbus TCP server's module (the MQTT publisher's is named by the build).
inline constexpr char kModbusModuleFile[] = "libormik-modbus.so";

// The modules the program can open, each with its sum's key in the records.
struct ModuleFile {
  const char* key;
  QString file;
};
std::vector<ModuleFile> KnownModules();
// Where a module is looked for, in order.
QStringList ModuleFolders();
// The file a module would be opened from: the first found; empty when none is.
QString FoundModule(const QString& fileName);
// The file the module was opened from in this run; empty when it was not opened.
QString OpenedModule(const QString& fileName);

template <class Interface>
Interface* LoadModule(const QString& fileName, const QString& what, QString* tried) {
  return qobject_cast<Interface*>(LoadModuleInstance(
      fileName, what, [](QObject* instance) { return qobject_cast<Interface*>(instance); }, tried));
}

}  // namespace ormik

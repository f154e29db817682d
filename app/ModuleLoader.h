#pragma once

#include <QObject>
#include <QString>
#include <functional>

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

template <class Interface>
Interface* LoadModule(const QString& fileName, const QString& what, QString* tried) {
  return qobject_cast<Interface*>(LoadModuleInstance(
      fileName, what, [](QObject* instance) { return qobject_cast<Interface*>(instance); }, tried));
}

}  // namespace ormik

#pragma once

#include <QString>
#include <functional>

namespace ormik {

class MainWindow;
class QtSerialLink;
class RoleGuard;

// Stores the port the operator chose; false with `error` set when it could not be stored.
using PortSaver = std::function<bool(const QString& port, QString* error)>;

// The user's settings file keeps the chosen port (key "port").
bool SavePortToUserSettings(const QString& port, QString* error);

// Told of each switch the operator made (for the journal), after the link switched.
using PortSwitched = std::function<void(const QString& from, const QString& to)>;

// Lets the operator move `link` to another device from `window`: a click on status panel 0
// or Ctrl+P opens the port chooser; OK switches the link at once and saves the port (for a
// device that does not exist, after asking). Panel 0's tooltip follows the link's state
// (how to get access when it is denied). With `roles`, only an Администратор chooses; to
// anyone else the click says which role it needs.
void AttachPortChoice(MainWindow& window, QtSerialLink& link,
                      PortSaver save = SavePortToUserSettings, PortSwitched switched = {},
                      const RoleGuard* roles = nullptr);

}  // namespace ormik

#pragma once

#include <QTemporaryDir>
#include <QTest>

#include "LiveConsole.h"
#include "ScriptedPeer.h"

namespace ormik::e2e {

// The console on a line to the controller at rest, its device a path in a folder of its
// own (a symlink to the pseudo-terminal, so that the device can go and come back).
struct RestingLine {
  QTemporaryDir dir;
  const QString device = dir.filePath(QStringLiteral("ttyUSB0"));
  ScriptedPeer peer{device};
  LiveConsole rig{device};

  // Plugs the controller in; false, with why, when there is no pseudo-terminal to be had.
  bool Plug(QString* error) {
    if (!peer.Plug(error)) return false;
    peer.replies = ControllerAtRest();
    return true;
  }
  // Starts the console; true once it shows the controller's weight.
  bool Up() {
    rig.Start();
    return QTest::qWaitFor([this] { return rig.Caption("WeightWPanel") == "   12,345кГ"; }, 3000);
  }
};

}  // namespace ormik::e2e

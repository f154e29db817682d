#pragma once
// The real program offscreen against a scripted controller on a pseudo-terminal.

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "CommandLine.h"
#include "ScriptedPeer.h"

namespace ormik::e2e {

// Settings files of the test's own, so that nothing the program saves is the user's.
inline void UseOwnSettings(const QTemporaryDir& dir) {
  qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("home")).toLocal8Bit());
  qputenv("XDG_CONFIG_DIRS", dir.filePath(QStringLiteral("sys")).toLocal8Bit());
}

// A controller at rest on a new pseudo-terminal; null, with `error`, when none can be made.
inline std::unique_ptr<ScriptedPeer> ControllerOnPty(QString* error) {
  auto peer = std::make_unique<ScriptedPeer>();
  if (!peer->Plug(error)) return nullptr;
  peer->replies = ControllerAtRest();
  return peer;
}

// The program on the controller's line, keeping its journal in `journal`.
inline ConsoleOptions OnPeer(const ScriptedPeer& peer, const QString& journal) {
  ConsoleOptions options;
  options.port = peer.DeviceName().toStdString();
  options.keepJournal = !journal.isEmpty();
  options.journalPath = journal.toStdString();
  return options;
}

}  // namespace ormik::e2e

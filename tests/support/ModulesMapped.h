#pragma once
// Which libraries the built console has mapped once it runs, for the checks that a module
// is loaded only by a console that uses it. The test target defines ORMIK_CONSOLE_PATH and
// ORMIK_SIM_PATH.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "ConsoleProcess.h"
#include "SimRig.h"

namespace ormik::test {

struct MappedRun {
  QString skipped;  // why the check cannot be made here
  QString failed;   // what went wrong; empty when `mapped` holds the maps
  QByteArray mapped;
};

// Runs the console with `args` on the simulator, without a journal (or with one of its own
// when `journal`), and reads its maps once it has polled three times. The modules are loaded while the program is put together,
// before its first poll: a module it would ever load is mapped by then.
inline MappedRun MappedOncePolling(const QStringList& args, bool journal = false) {
  MappedRun run;
  if (!QFile::exists(QStringLiteral("/proc/self/maps"))) {
    run.skipped = QStringLiteral("no /proc to read maps from");
    return run;
  }
  QTemporaryDir dir;
  if (!dir.isValid()) {
    run.failed = QStringLiteral("no temporary folder");
    return run;
  }
  SimRig sim;
  if (!sim.Start(dir.filePath(QStringLiteral("ttySCALE")))) {
    run.skipped = QStringLiteral("no pseudo-terminal here");
    return run;
  }
  ConsoleProcess console;
  console.Env(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
  const QStringList keeping =
      journal ? QStringList{"--journal", dir.filePath(QStringLiteral("journal.sqlite"))}
              : QStringList{"--no-journal"};
  if (!console.Start(QStringList{"--port", sim.link()} + keeping + args)) {
    run.failed = QStringLiteral("the console did not start");
  } else if (!QTest::qWaitFor([&sim] { return sim.Requests() >= 3; }, 15000)) {
    run.failed = QStringLiteral("the console did not poll");
  } else {
    run.mapped = console.Mapped();
    if (!console.Terminate()) run.failed = QStringLiteral("the console did not end");
  }
  return run;
}

}  // namespace ormik::test

#pragma once
// Waiting for the console's own ticks, for tests of the console running on the event loop.

#include <QTest>

#include "WghtMain.h"

namespace ormik::test {

// Runs the event loop until `console` has ticked at least `ticks` more times: what came
// meanwhile has been read and acted on. Each new time of the console's is a tick, and a
// late one still counts once.
inline bool WaitTicks(const TFrmMainWght& console, int ticks, int timeoutMs = 10000) {
  DateTime seen = console.CurTime;
  int counted = 0;
  return QTest::qWaitFor(
      [&] {
        if (console.CurTime != seen) {
          seen = console.CurTime;
          ++counted;
        }
        return counted >= ticks;
      },
      timeoutMs);
}

}  // namespace ormik::test

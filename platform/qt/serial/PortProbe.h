#pragma once

#include <QString>

#include "LinkStatus.h"

namespace ormik {

struct PortProbeResult {
  bool opened = false;
  LinkFault fault = LinkFault::None;  // why it did not open
  QString detail;                     // the system's own words for it
};

// Opens `portName` with the link's settings (4800 baud 8N1) and closes it again at once:
// whether the console could work on that device. Sends nothing.
PortProbeResult ProbePort(const QString& portName);

}  // namespace ormik

#pragma once

#include <QString>

namespace ormik {

// Why the link is not working, as the operator is told in the status bar.
enum class LinkFault {
  None,           // open, or not opened yet
  NoDevice,       // the device does not exist (adapter unplugged, wrong name)
  Busy,           // another program holds the device
  NoPermission,   // the user may not open the device
  Vanished,       // the device went away while open
  WriteStuck,     // the line has not taken a request for a second
  NoDescriptors,  // the program has used up its open files (descriptors)
  Other,          // any other failure; the system's own text goes with it
};

// The status-bar text for the link on `portName`: the device's name, and the reason
// when it does not work.
QString LinkStatusText(const QString& portName, LinkFault fault, const QString& detail = {});

}  // namespace ormik

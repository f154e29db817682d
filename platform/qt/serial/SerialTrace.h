#pragma once

#include <QLoggingCategory>

namespace ormik {

// Trace of the line traffic for commissioning. Off by default; switch it on with
// QT_LOGGING_RULES="ormik.serial.trace.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcSerialTrace)

// Whether tracing is on: callers check it before they format anything, since the link
// traces every frame and the trace is off in normal running.
inline bool SerialTraceOn() {
  return lcSerialTrace().isDebugEnabled();
}

}  // namespace ormik

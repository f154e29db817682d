#pragma once

#include <QLoggingCategory>

namespace ormik {

// Trace of the line traffic for commissioning. Off by default; switch it on with
// QT_LOGGING_RULES="ormik.serial.trace.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcSerialTrace)

}  // namespace ormik

/*
 * Defines the trace's logging category; the QtInfoMsg threshold leaves debug messages off.
 */
#include "SerialTrace.h"

namespace ormik {

Q_LOGGING_CATEGORY(lcSerialTrace, "ormik.serial.trace", QtInfoMsg)

}  // namespace ormik

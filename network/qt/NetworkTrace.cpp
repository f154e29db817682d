/*
 * Defines the log category the publisher's sources share, with debug off by default.
 */
#include "NetworkTrace.h"

namespace ormik {

Q_LOGGING_CATEGORY(lcNetwork, "ormik.network", QtInfoMsg)

}  // namespace ormik

#pragma once

#include <QLoggingCategory>

namespace ormik {

// The publisher's trace: its state changes (info, on by default) and each message
// (debug: QT_LOGGING_RULES="ormik.network.debug=true"). Credentials never appear in it.
Q_DECLARE_LOGGING_CATEGORY(lcNetwork)

}  // namespace ormik

#pragma once

#include <QByteArray>

#include "OrderResult.h"

namespace ormik {

// The result as Russian Excel opens it, beside done/ID.json: the order and what it came to,
// then one line per batch. Texts that came from the order file cannot act as formulas.
QByteArray OrderResultCsv(const OrderResult& result);

}  // namespace ormik

#pragma once

#include <string>

#include "OrderReport.h"
#include "PaperLines.h"

namespace ormik {

struct OrderReportHeading {
  std::string scaleName;
  std::string madeAt;  // when the report was made, as the paper shows it
};

// "Отчёт по заказу": the order's header (id, product, lot, customer, Доза, tolerance, plan,
// note), who started and ended it and how it ended; every batch with its number, time, net
// and verdict, and their total; the totals in and out of tolerance; the batches out of
// tolerance with their deviation from Доза; the alarms during the order; the chain's anchor
// and the signatures.
PaperLines OrderReportLines(const OrderReport& report, const OrderReportHeading& heading);

}  // namespace ormik

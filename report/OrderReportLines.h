#pragma once

#include <string>

#include "OrderReport.h"
#include "PaperLines.h"

namespace ormik {

struct OrderReportHeading {
  std::string scaleName;
  std::string madeAt;  // when the report was made, as the paper shows it
};

// "Отчёт по заказу": the order's header (id, product, lot, customer, Доза, tolerance, whether
// the controller confirmed the Доза the order started with, plan, note), who started and
// ended it and how it ended; a recipe order's components with their dose, what they got,
// the deviation and the verdict; every batch with its number (and component), time, net and
// verdict, and their total; the totals in and out of tolerance; the batches out of
// tolerance with their deviation from Доза (or from their component's); a recipe's
// decisions and halts; the alarms during the order; the chain's anchor and the signatures.
PaperLines OrderReportLines(const OrderReport& report, const OrderReportHeading& heading);

}  // namespace ormik

#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "JournalReader.h"
#include "OrderReport.h"

namespace ormik {

// Reads order `id` from the journal and gathers its report (BuildOrderReport): its last
// order_start, the batches and the order_end after it, and the alarm episodes' records from
// a week before its start to a week after its end; then walks the chain with the order's
// last record as the anchor. Nothing, with the reason in Russian in `error`, when the
// journal cannot be read or has no order of that id. Reads the whole chain: on a worker,
// with a reader of that thread.
std::optional<OrderReport> LoadOrderReport(JournalReader& journal, const std::string& id,
                                           qint64 nowMs, QString* error);

// The orders the journal has started, newest first, at most `limit`: for choosing one to
// report on. Nothing, with the reason in `error`, when the journal cannot be read.
struct StartedOrder {
  std::string id;
  std::string product;
  std::string lot;
  std::string status;  // the order_end's status; empty while it runs
};
std::optional<std::vector<StartedOrder>> LoadStartedOrders(JournalReader& journal, int limit,
                                                           QString* error);

}  // namespace ormik

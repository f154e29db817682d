#pragma once

#include <QString>
#include <optional>

#include "BatchTicket.h"
#include "JournalReader.h"

namespace ormik {

// Reads what the ticket of the batch recorded as `seq` needs: the record, the order_start of
// its order, who ran the console then (its run's program_start) and the journal's stream.
// Nothing, with the reason in Russian in `error`, when the journal cannot be read, holds no
// record `seq`, or that record is no batch. The scale's name and the time it is made are
// left for the caller. A few indexed reads: any thread, with a reader of that thread.
std::optional<BatchTicket> LoadBatchTicket(JournalReader& journal, qint64 seq, QString* error);

}  // namespace ormik

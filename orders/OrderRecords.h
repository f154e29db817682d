#pragma once

#include <optional>
#include <string>
#include <vector>

#include "JournalRecord.h"
#include "OrderProgress.h"
#include "OrderResult.h"

namespace ormik {

// What the journal keeps of orders, written and read back in one place.

// An order's start: its file's fields (null where the file had none) and the file's name.
// Who started it is added by whoever journals the action.
std::vector<JournalField> OrderStartFields(const ProductionOrder& order, const std::string& file);
// The order an order_start record started; nothing when the record is no whole order.
std::optional<ProductionOrder> OrderFromStart(const JournalRecord& start);

// An order's end with what it came to.
std::vector<JournalField> OrderEndFields(const OrderProgress& progress, OrderEnd status);

// Marks a batch record with the running order, its number in it and its verdict.
void StampBatch(JournalRecord& batch, const OrderProgress& progress,
                const OrderBatchCount& counted);
// The id of the order a batch record was made for; empty for none.
std::string BatchOrderId(const JournalRecord& batch);
// A batch record's net and flags, for counting it toward its order.
double BatchNetKg(const JournalRecord& batch);
bool BatchFlagged(const JournalRecord& batch);
// A stored batch record as the order's result file lists it.
OrderBatch OrderBatchFrom(const JournalRecord& batch);

// The result of order `id` from stored records (oldest first) that hold its order_start, its
// batches and its order_end; nothing while they do not hold both ends. The last order_start
// of that id counts: an id is started once per scale.
std::optional<OrderResult> OrderResultFrom(const std::vector<JournalRecord>& records,
                                           const std::string& id, const std::string& stream);

}  // namespace ormik

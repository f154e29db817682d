#pragma once

#include <optional>
#include <string>

#include "JournalRecord.h"
#include "ProductionOrder.h"

namespace ormik {

// A batch record's order stamp as a person reads it: the journal's tabs, its exports and
// the papers say it in these words.

// A stamped batch's number in its order: "3 из 10", "3" in an order in kilograms; empty for
// a batch of no order.
std::string BatchNumberText(const JournalRecord& batch);
// A stamped batch's verdict in words ("в допуске", "недовес", "перевес"); for a flagged one,
// why it has none: "нет: после перерыва"; "—" for a batch of no order.
std::string BatchVerdictWords(const JournalRecord& batch);
// The same in a table's column (the Партии tab, the batches' export): empty for a batch of
// no order, as its other order cells are.
std::string BatchVerdictCell(const JournalRecord& batch);
// A stamped batch's component: "B: 2 из 3" (ComponentStepText, with its order; the number
// alone without it), ", коррекция" for a correction; empty for a batch of no recipe.
std::string BatchComponentText(const JournalRecord& batch,
                               const std::optional<ProductionOrder>& order);

}  // namespace ormik

#pragma once

#include <string>
#include <vector>

#include "JournalRecord.h"

namespace ormik {

// The event counter of the changes that alter how the scale weighs or doses: a parameter
// written, Обнулить Итог, a port switch, a change of the software. Each such record carries
// the counter after it in `event_count`, given when it is stored (as its seq is): the count
// lives in the journal, chained with the records, and only grows. A journal kept before the
// counter starts it from its number of such records.
inline constexpr char kEventCountField[] = "event_count";

// The kinds counted whole, and the command counted among commands.
const std::vector<std::string>& AdjustmentKinds();
inline constexpr char kCountedCommand[] = "zero_total";

bool CountsAsAdjustment(const JournalRecord& record);

}  // namespace ormik

#pragma once

#include <optional>

#include "JournalReader.h"
#include "OrderFollow.h"

namespace ormik {

// One read of the order follower: the order-moving records after `read.afterSeq` in the
// journal's file, through `reader` (read-only; it sees only what the writer has committed).
// When an order_start lies after `read.afterSeq`, the records before the last one are passed
// over: they cannot move the order it starts. Slow on a long order's first read: call it off
// the GUI thread. None when the file cannot be read.
std::optional<OrderFollower::Found> ReadJournalOrder(JournalReader& reader,
                                                     const OrderFollower::Read& read);

}  // namespace ormik

#include "JournalOrderRead.h"

#include <algorithm>

#include "JournalKinds.h"

namespace ormik {

std::optional<OrderFollower::Found> ReadJournalOrder(JournalReader& reader,
                                                     const OrderFollower::Read& read) {
  // The last order_start before the last seq: records the writer commits meanwhile wait for
  // the next read, whichever kind they are.
  const std::optional<std::int64_t> lastStart = reader.lastSeqOf(kind::kOrderStart);
  if (!lastStart) return std::nullopt;
  const std::optional<std::int64_t> last = reader.lastSeq();
  if (!last) return std::nullopt;
  OrderFollower::Found found;
  found.running = read.running;
  found.lastSeq = std::max(*last, read.afterSeq);
  JournalReader::Range range;
  range.kinds = OrderFollowKinds();
  range.afterSeq = read.afterSeq;
  if (*lastStart > read.afterSeq) {
    found.running.reset();
    range.afterSeq = *lastStart - 1;
  }
  const std::int64_t upTo = found.lastSeq;
  const bool done = reader.forEach(range, [&found, upTo](const JournalRecord& record) {
    if (record.seq > upTo) return false;
    FollowOrder(found.running, record);
    return true;
  });
  if (!done) return std::nullopt;
  return found;
}

}  // namespace ormik

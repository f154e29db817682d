#include "JournalBatchCount.h"

#include <algorithm>

#include "JournalKinds.h"
#include "JournalReader.h"
#include "OrderFollow.h"

namespace ormik {

std::optional<JournalBatchFollower::Found> CountJournalBatches(const QString& path,
                                                               qint64 afterSeq) {
  JournalReader reader(path, "modbus-batches");
  // The last seq first: the count and the last batch are read up to it, so the three agree
  // however many records the writer commits meanwhile.
  const std::optional<std::int64_t> last = reader.lastSeq();
  if (!last) return std::nullopt;
  const std::int64_t upTo = std::max<std::int64_t>(*last, afterSeq);
  const std::optional<std::int64_t> count = reader.countBetween(kind::kBatch, afterSeq, upTo + 1);
  if (!count) return std::nullopt;
  const auto newest = reader.pageBefore({kind::kBatch}, upTo + 1, afterSeq + 1, 1);
  if (!newest) return std::nullopt;
  JournalBatchFollower::Found found;
  found.batches.count = static_cast<std::uint32_t>(*count);
  if (!newest->empty()) {
    found.batches.lastNetKg = newest->front().Number("net_kg");
    found.batches.lastVerdict = BatchVerdictOf(newest->front());
  }
  found.lastSeq = *last > 0 ? *last : afterSeq;
  return found;
}

}  // namespace ormik

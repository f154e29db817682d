#include "MemoryEventSource.h"

#include "JournalJson.h"
#include "StreamId.h"

namespace ormik {

MemoryEventSource::MemoryEventSource(std::size_t capacity)
    : capacity_(capacity), stream_(NewStreamId()) {}

void MemoryEventSource::Append(JournalRecord record) {
  StoredEvent event;
  event.seq = ++lastSeq_;
  event.at = record.at;
  event.kind = std::move(record.kind);
  event.fieldsJson = FieldsToJson(record.fields);
  events_.push_back(std::move(event));
  if (events_.size() > capacity_) events_.pop_front();
}

std::vector<StoredEvent> MemoryEventSource::ReadAfter(std::int64_t afterSeq, std::size_t max) {
  std::vector<StoredEvent> out;
  if (events_.empty()) return out;
  // Seqs are consecutive, so the first wanted one is found by its distance from the front.
  const std::int64_t first = events_.front().seq;
  std::size_t index = afterSeq < first ? 0 : static_cast<std::size_t>(afterSeq + 1 - first);
  for (; index < events_.size() && out.size() < max; ++index) out.push_back(events_[index]);
  return out;
}

}  // namespace ormik

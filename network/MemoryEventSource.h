#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "EventSource.h"
#include "JournalSink.h"

namespace ormik {

// Records kept in memory when the console runs without a journal: numbered here from 1,
// the newest `capacity` kept, so a broker outage within the run loses nothing up to that
// bound; a restart starts again from nothing.
class MemoryEventSource : public EventSource, public JournalSink {
 public:
  static constexpr std::size_t kDefaultCapacity = 10000;
  // A stream of its own for this run.
  explicit MemoryEventSource(std::size_t capacity = kDefaultCapacity);

  void Append(JournalRecord record) override;
  std::vector<StoredEvent> ReadAfter(std::int64_t afterSeq, std::size_t max) override;
  std::string Stream() override { return stream_; }
  std::int64_t lastSeq() const { return lastSeq_; }

 private:
  std::size_t capacity_;
  std::string stream_;
  std::int64_t lastSeq_ = 0;
  std::deque<StoredEvent> events_;
};

}  // namespace ormik

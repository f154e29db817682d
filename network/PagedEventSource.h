#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "EventSource.h"

namespace ormik {

// Records read a page at a time by someone who answers later (the journal's file, read on a
// thread of its own): ReadAfter answers from the page at hand and, when that has nothing for
// it, asks for a page and returns nothing, so the caller never waits for a file. The page
// comes back through Delivered, and the caller asks again then. At most one page is asked
// for at a time; an empty page is not asked for again until the caller next reads.
class PagedEventSource : public EventSource {
 public:
  // Asks for up to `max` records with seq > `afterSeq`; the answer goes to Delivered.
  using PageRequest = std::function<void(std::int64_t afterSeq, std::size_t max)>;

  PagedEventSource(PageRequest request, std::size_t pageSize);

  std::vector<StoredEvent> ReadAfter(std::int64_t afterSeq, std::size_t max) override;
  std::string Stream() override { return stream_; }
  void SetStream(std::string stream) { stream_ = std::move(stream); }

  // The page asked for after `afterSeq` (empty: nothing there, or not readable now). True
  // when it holds records, that is when reading again gives something.
  bool Delivered(std::int64_t afterSeq, std::vector<StoredEvent> events);
  bool asking() const { return askedAfter_.has_value(); }

 private:
  PageRequest request_;
  std::size_t pageSize_;
  std::int64_t pageAfter_ = 0;  // the page holds the records right after this seq
  std::vector<StoredEvent> page_;
  std::optional<std::int64_t> askedAfter_;
  std::string stream_;
};

}  // namespace ormik

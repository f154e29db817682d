#include "PagedEventSource.h"

#include <algorithm>

namespace ormik {

PagedEventSource::PagedEventSource(PageRequest request, std::size_t pageSize)
    : request_(std::move(request)), pageSize_(std::max<std::size_t>(pageSize, 1)) {}

std::vector<StoredEvent> PagedEventSource::ReadAfter(std::int64_t afterSeq, std::size_t max) {
  // The page is a run of the source's records after pageAfter_: any later point inside it
  // is answered from it, gaps in the seqs included.
  if (!page_.empty() && afterSeq >= pageAfter_ && afterSeq < page_.back().seq) {
    const auto first = std::upper_bound(
        page_.begin(), page_.end(), afterSeq,
        [](std::int64_t seq, const StoredEvent& event) { return seq < event.seq; });
    const auto count = std::min<std::size_t>(max, static_cast<std::size_t>(page_.end() - first));
    return {first, first + static_cast<std::ptrdiff_t>(count)};
  }
  if (!askedAfter_) {
    askedAfter_ = afterSeq;
    request_(afterSeq, std::max(pageSize_, max));
  }
  return {};
}

bool PagedEventSource::Delivered(std::int64_t afterSeq, std::vector<StoredEvent> events) {
  askedAfter_.reset();
  pageAfter_ = afterSeq;
  page_ = std::move(events);
  return !page_.empty();
}

}  // namespace ormik

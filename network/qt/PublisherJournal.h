#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "EventSource.h"

namespace ormik {

// What the publisher needs of the journal's file: its records, the seq the broker last
// acknowledged, and its last seq. Nothing (not 0) when a figure cannot be read; error() says
// why.
class PublisherJournal : public EventSource, public AckStore {
 public:
  virtual std::optional<std::int64_t> LastSeq() = 0;
  virtual QString error() const = 0;
};

}  // namespace ormik

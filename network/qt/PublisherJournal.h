#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "EventSource.h"
#include "OrderFollow.h"

namespace ormik {

// What the publisher needs of the journal's file: its records, the seq the broker last
// acknowledged, its last seq, and its running order. Nothing (not 0) when a figure cannot be read;
// error() says why.
class PublisherJournal : public EventSource, public AckStore {
 public:
  virtual std::optional<std::int64_t> LastSeq() = 0;
  virtual QString error() const = 0;
  // One read of the running order's follower (see OrderFollower); nothing when it cannot be
  // read, and from a file that keeps no orders.
  virtual std::optional<OrderFollower::Found> FollowOrder(const OrderFollower::Read&) {
    return std::nullopt;
  }
};

}  // namespace ormik

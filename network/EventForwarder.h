#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "EventSource.h"

namespace ormik {

// Store and forward of the journal's records: publishes every record after the last one
// the broker acknowledged, in order, with at most `window` unacknowledged at a time (QoS 1).
// A lost connection forgets what was in flight; the next connection starts again after
// the acknowledged seq, so a record may arrive twice but is never skipped.
class EventForwarder {
 public:
  static constexpr std::size_t kDefaultWindow = 20;
  static constexpr std::int64_t kSaveGapMs = 1000;

  struct Outgoing {
    std::int64_t seq = 0;
    std::string payload;
  };

  explicit EventForwarder(EventSource& source, std::size_t window = kDefaultWindow);

  // The acknowledged seq kept from before (0: nothing published yet).
  void Begin(std::int64_t ackedSeq);
  void Connected();
  void Disconnected();
  // Records up to `lastSeq` exist in the source.
  void Available(std::int64_t lastSeq);

  // The records to publish now (nothing while disconnected or the window is full).
  std::vector<Outgoing> TakeNext();
  // `seq` went out as message `mid`.
  void Sent(std::int64_t seq, int mid);
  // The broker acknowledged message `mid`.
  void Acknowledged(int mid);

  std::int64_t ackedSeq() const { return acked_; }
  std::size_t inFlight() const { return inFlight_.size(); }
  // The acknowledged seq when it should be written to the store now (at most once per
  // kSaveGapMs), or 0.
  std::int64_t AckToSave(std::int64_t nowMs);
  void AckSaved(std::int64_t seq, std::int64_t nowMs);

 private:
  struct Flight {
    std::int64_t seq = 0;
    int mid = -1;
    bool acked = false;
  };

  EventSource& source_;
  std::size_t window_;
  bool connected_ = false;
  std::int64_t acked_ = 0;
  std::int64_t saved_ = 0;
  std::int64_t lastSaveMs_ = 0;
  bool everSaved_ = false;
  std::int64_t next_ = 1;  // the next seq to send
  std::int64_t available_ = 0;
  std::deque<Flight> inFlight_;
};

}  // namespace ormik

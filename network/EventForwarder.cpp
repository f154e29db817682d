#include "EventForwarder.h"

#include <algorithm>

#include "Payloads.h"

namespace ormik {

EventForwarder::EventForwarder(EventSource& source, std::size_t window)
    : source_(source), window_(std::max<std::size_t>(window, 1)) {}

void EventForwarder::Begin(std::int64_t ackedSeq) {
  acked_ = saved_ = ackedSeq;
  next_ = ackedSeq + 1;
  available_ = std::max(available_, ackedSeq);
}

void EventForwarder::Connected() {
  connected_ = true;
  inFlight_.clear();
  next_ = acked_ + 1;
}

void EventForwarder::Disconnected() {
  connected_ = false;
  inFlight_.clear();
  next_ = acked_ + 1;
}

void EventForwarder::Available(std::int64_t lastSeq) {
  available_ = std::max(available_, lastSeq);
}

std::vector<EventForwarder::Outgoing> EventForwarder::TakeNext() {
  std::vector<Outgoing> out;
  if (!connected_) return out;
  while (inFlight_.size() < window_ && next_ <= available_) {
    const auto events = source_.ReadAfter(next_ - 1, window_ - inFlight_.size());
    if (events.empty()) break;  // not readable now: tried again at the next occasion
    const std::string stream = source_.Stream();
    for (const StoredEvent& event : events) {
      // A seq the source no longer has (memory full) is skipped, never waited for.
      out.push_back(
          {event.seq,
           EventPayload(stream, event.seq, event.at, event.kind, event.fieldsJson, event.hash)});
      inFlight_.push_back({event.seq, -1, false});
      next_ = event.seq + 1;
    }
    available_ = std::max(available_, next_ - 1);
  }
  return out;
}

void EventForwarder::Sent(std::int64_t seq, int mid) {
  for (Flight& flight : inFlight_) {
    if (flight.seq == seq) flight.mid = mid;
  }
}

void EventForwarder::Acknowledged(int mid) {
  for (Flight& flight : inFlight_) {
    if (flight.mid == mid) flight.acked = true;
  }
  // Only a run from the oldest in flight counts: the kept seq has nothing unacknowledged
  // before it.
  while (!inFlight_.empty() && inFlight_.front().acked) {
    acked_ = inFlight_.front().seq;
    inFlight_.pop_front();
  }
}

std::int64_t EventForwarder::AckToSave(std::int64_t nowMs) {
  if (acked_ == saved_) return 0;
  if (everSaved_ && nowMs - lastSaveMs_ < kSaveGapMs) return 0;
  return acked_;
}

void EventForwarder::AckSaved(std::int64_t seq, std::int64_t nowMs) {
  saved_ = seq;
  lastSaveMs_ = nowMs;
  everSaved_ = true;
}

}  // namespace ormik

/*
 * Queues bursts with absolute due times in microseconds and writes them from a single-shot timer.
 * Send() adds to the queue, and sendDue() writes what is due and rearms the timer for the next
 * burst.
 */
#include "ReplySender.h"

namespace ormik::sim {

ReplySender::ReplySender(SimLine* line, QObject* parent) : QObject(parent), line_(line) {
  clock_.start();
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &ReplySender::sendDue);
}

void ReplySender::Send(const std::vector<Burst>& bursts) {
  // A reply follows the one before it, never overtakes it.
  std::int64_t at = queue_.empty() ? clock_.nsecsElapsed() / 1000 : queue_.back().atUs;
  for (const Burst& burst : bursts) {
    at += burst.delayUs;
    queue_.push_back({at, burst.bytes});
  }
  sendDue();
}

void ReplySender::sendDue() {
  const std::int64_t now = clock_.nsecsElapsed() / 1000;
  std::string out;
  while (!queue_.empty() && queue_.front().atUs <= now) {
    out += queue_.front().bytes;
    queue_.pop_front();
  }
  if (!out.empty() && line_) line_->Write(out);
  if (!queue_.empty()) {
    const std::int64_t waitUs = queue_.front().atUs - now;
    // Rounds up so the timer is not set too short: 2083 us becomes 3 ms.
    timer_.start(static_cast<int>((waitUs + 999) / 1000));
  }
}

}  // namespace ormik::sim

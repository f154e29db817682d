#include "TrendSampler.h"

#include <algorithm>

namespace ormik {

namespace {

// The console's own link alarms: no reply within the time-out, a request not written.
constexpr std::uint8_t kTimeoutCode = 8;
constexpr std::uint8_t kWriteFailureCode = 9;

}  // namespace

TrendSampler::TrendSampler(TrendSampleSink& sink, WallClock& clock) : sink_(sink), clock_(clock) {}

std::int64_t TrendSampler::SecondOf(std::int64_t utcMs) {
  const std::int64_t second = utcMs / 1000 * 1000;
  return second > utcMs ? second - 1000 : second;  // floor for times before 1970
}

void TrendSampler::CloseBefore(std::int64_t second) {
  if (!open_ || open_->utcMs >= second) return;
  open_->sum = lastSum_;
  open_->hasSum = hasSum_;
  sink_.Store(*open_);
  open_.reset();
}

void TrendSampler::Open(std::int64_t second) {
  if (open_) return;
  open_ = TrendSample{};
  open_->utcMs = second;
  open_->hasWeight = false;
  open_->linkUp = !linkDown_;
  open_->dosing = dosing_;
  open_->decimals = decimals_;
}

void TrendSampler::Poll() {
  const std::int64_t second = SecondOf(clock_.Now().utcMs);
  CloseBefore(second);
  // While the link is down, every second is stored as down, so a restart of the trend
  // from the journal shows the same gap.
  if (linkDown_) Open(second);
}

void TrendSampler::Report(const ConsoleEvent& event) {
  const std::int64_t second = SecondOf(clock_.Now().utcMs);
  CloseBefore(second);
  switch (event.kind) {
    case ConsoleEventKind::WeightRead: {
      linkDown_ = false;
      dosing_ = event.dosing;
      if (event.decimals >= 0) decimals_ = event.decimals;
      Open(second);
      TrendSample& s = *open_;
      s.decimals = decimals_;
      if (!s.hasWeight) {
        s.min = s.max = event.value;
        s.hasWeight = true;
      } else {
        s.min = std::min(s.min, event.value);
        s.max = std::max(s.max, event.value);
      }
      s.last = event.value;
      s.dosing = s.dosing || event.dosing;
      break;
    }
    case ConsoleEventKind::SumRead:
      lastSum_ = event.value;
      hasSum_ = true;
      break;
    case ConsoleEventKind::ReplyAccepted:
      linkDown_ = false;
      break;
    case ConsoleEventKind::AlarmRaised:
      if (event.code == kTimeoutCode || event.code == kWriteFailureCode) {
        linkDown_ = true;
        Open(second);
        open_->linkUp = false;
      }
      break;
    default:
      break;
  }
}

}  // namespace ormik

#include "SealSchedule.h"

#include <algorithm>

namespace ormik {

void SealSchedule::Merge(Waiting& into, const Waiting& from) {
  if (from.records == 0) return;
  if (into.records == 0 || from.firstMs < into.firstMs) {
    into.firstMs = from.firstMs;
    into.firstAt = from.firstAt;
  }
  into.records += from.records;
  into.batch = into.batch || from.batch;
}

void SealSchedule::Committed(const Commit& commit, std::int64_t nowMs) {
  // The first commit in a file is sealed at once: it covers what the last run left unsealed
  // (its stop, say), and tells at the start whether a sealer answers.
  const bool first = !head_ || head_->stream != commit.head.stream;
  if (first) {
    waiting_ = {};
    inFlight_.reset();
    failing_ = false;
    retryAtMs_ = 0;
  }
  head_ = commit.head;
  Merge(waiting_, {commit.records, commit.batch || first, commit.firstAt, nowMs});
}

std::optional<SealSchedule::Head> SealSchedule::Due(std::int64_t nowMs) {
  // A clock set back (local time at the end of summer time) stretches no wait.
  waiting_.firstMs = std::min(waiting_.firstMs, nowMs);
  retryAtMs_ = std::min(retryAtMs_, nowMs + settings_.retryMs);
  if (!head_ || inFlight_ || waiting_.records == 0 || head_->hash.empty()) return std::nullopt;
  if (nowMs < retryAtMs_) return std::nullopt;
  if (!waiting_.batch && nowMs < waiting_.firstMs + settings_.periodMs) return std::nullopt;
  inFlight_ = waiting_;
  waiting_ = {};
  return head_;
}

void SealSchedule::Sealed(const std::string& stream) {
  if (!head_ || head_->stream != stream || !inFlight_) return;
  inFlight_.reset();
  failing_ = false;
  retryAtMs_ = 0;
}

void SealSchedule::Failed(const std::string& stream, std::int64_t nowMs) {
  if (!head_ || head_->stream != stream || !inFlight_) return;
  Merge(waiting_, *inFlight_);
  inFlight_.reset();
  failing_ = true;
  retryAtMs_ = nowMs + settings_.retryMs;
}

std::optional<std::int64_t> SealSchedule::NextDueMs() const {
  if (!head_ || inFlight_ || waiting_.records == 0 || head_->hash.empty()) return std::nullopt;
  const std::int64_t byAge = waiting_.batch ? 0 : waiting_.firstMs + settings_.periodMs;
  return std::max(byAge, retryAtMs_);
}

std::optional<WallTime> SealSchedule::unsealedSince() const {
  if (!failing_) return std::nullopt;
  Waiting all = waiting_;
  if (inFlight_) Merge(all, *inFlight_);
  if (all.records == 0) return std::nullopt;
  return all.firstAt;
}

}  // namespace ormik

/*
 * Sends one journal's records to the plant database in order and checks them against what it
 * already holds. Each Pass learns the stream and the journal's last seq, waits out a failure's
 * delay and connects; on a new connection Resume reads the database's head, then sending, the
 * audit and a touch follow as they fall due. The steps share state_.sentSeq, which Resume must set
 * before SendPages and AuditPage read it. Stopped turns a step's failure into a phase and a time
 * to come back.
 */
#include "JournalReplication.h"

#include <algorithm>

namespace ormik {

namespace {

// Two copies of one record: the same link in the chain, or, for a record from before the
// chain, the same contents.
bool SameRecord(const RecordAsStored& a, const RecordAsStored& b) {
  if (a.hash || b.hash) return a.hash == b.hash;
  return a.kind == b.kind && a.fields == b.fields && a.at.utcMs == b.at.utcMs &&
         a.at.utcOffsetS == b.at.utcOffsetS;
}

}  // namespace

std::string DivergenceText(std::int64_t seq) {
  return "расхождение журнала с базой завода, запись №" + std::to_string(seq);
}

JournalReplication::JournalReplication(PlantStore& store, ReplicaJournal& journal,
                                       Settings settings, std::uint32_t seed)
    : store_(store), journal_(journal), settings_(std::move(settings)), backoff_(seed) {}

std::int64_t JournalReplication::Pass(std::int64_t nowMs) {
  // Nothing leaves this phase: later passes of this object neither read the journal nor call the
  // store.
  if (state_.phase == ReplicationState::Phase::Diverged) return nowMs + settings_.idleMs;
  if (stream_.empty()) {
    const auto stream = journal_.Stream();
    if (!stream) return Stopped(Step::JournalFailed, nowMs);
    if (stream->empty()) {
      // A journal from before streams is given one when its writer opens it.
      state_.phase = ReplicationState::Phase::JournalUnreadable;
      state_.error = "у журнала ещё нет потока";
      state_.retryInMs = settings_.journalRetryMs;
      return nowMs + settings_.journalRetryMs;
    }
    stream_ = *stream;
  }
  // Read before the wait below is looked at, so the lag shown keeps growing while the database is
  // away.
  const auto last = journal_.LastSeq();
  if (!last) return Stopped(Step::JournalFailed, nowMs);
  state_.localLastSeq = *last;
  if (nowMs < retryAtMs_) {
    KnowOldestUnsent();
    return retryAtMs_;
  }
  if (!store_.Ready()) return Stopped(Step::StoreFailed, nowMs);
  if (!connected_) {
    connected_ = true;
    backoff_.Connected(nowMs);
  }
  // A store failure clears resumed_, so the head is read again after a reconnect; a journal
  // failure leaves it as it was.
  if (!resumed_) {
    const Step step = Resume(nowMs);
    if (step != Step::Done) return Stopped(step, nowMs);
  }
  bool more = false;
  if (const Step step = SendPages(nowMs, more); step != Step::Done) return Stopped(step, nowMs);
  state_.localLastSeq = std::max(state_.localLastSeq, *state_.sentSeq);
  state_.error.clear();
  KnowOldestUnsent();
  // Audit and touch wait until the backlog is sent. With the defaults a pass sends up to 4 × 500 =
  // 2000 records before the owner gets control back.
  if (more) {
    state_.phase = ReplicationState::Phase::Sending;
    return nowMs;
  }
  state_.phase =
      state_.Lag() > 0 ? ReplicationState::Phase::Sending : ReplicationState::Phase::CaughtUp;
  if (const Step step = AuditPage(nowMs); step != Step::Done) return Stopped(step, nowMs);
  if (nowMs - lastTouchMs_ >= settings_.touchMs) {
    if (!store_.Touch(stream_, settings_.identity, {})) return Stopped(Step::StoreFailed, nowMs);
    lastTouchMs_ = nowMs;
  }
  // With the defaults the next visit is at most 5 s away, sooner when a touch or an audit page is
  // due. Between walks auditAtMs_ is left out: an ordinary idle visit starts the new walk.
  std::int64_t next = std::min(nowMs + settings_.idleMs, lastTouchMs_ + settings_.touchMs);
  if (auditNext_ <= auditTo_) next = std::min(next, auditAtMs_);
  return std::max(next, nowMs);
}

JournalReplication::Step JournalReplication::Resume(std::int64_t nowMs) {
  const auto head = store_.Head(stream_);
  if (!head) return Step::StoreFailed;
  if (head->seq > 0) {
    // The journal's record there must be the database's: otherwise one of them was changed
    // (or the journal lost records the database has), and nothing is sent after it.
    const auto mine = journal_.After(head->seq - 1, 1);
    if (!mine) return Step::JournalFailed;
    // After gives the next record there is, not necessarily this one: for a head at 120 it reads
    // after 119, and a journal lacking 120 could answer 121, hence the seq check.
    if (mine->empty() || mine->front().seq != head->seq || !SameRecord(mine->front(), *head)) {
      divergesAt_ = head->seq;
      return Step::Diverged;
    }
  }
  if (!store_.Touch(stream_, settings_.identity, {})) return Step::StoreFailed;
  lastTouchMs_ = nowMs;
  state_.sentSeq = head->seq;
  auditNext_ = 1;
  // The first walk ends at the head found now; records sent later are compared by Insert as they
  // go.
  auditTo_ = head->seq;
  auditAtMs_ = nowMs;
  resumed_ = true;
  return Step::Done;
}

JournalReplication::Step JournalReplication::SendPages(std::int64_t nowMs, bool& more) {
  for (std::size_t i = 0; i < settings_.pagesPerPass; ++i) {
    const auto page = journal_.After(*state_.sentSeq, settings_.pageRecords);
    if (!page) return Step::JournalFailed;
    if (page->empty()) {
      more = false;
      return Step::Done;
    }
    const auto outcome = store_.Insert(stream_, settings_.identity, *page);
    if (!outcome) return Step::StoreFailed;
    if (outcome->differsAt > 0) {
      divergesAt_ = outcome->differsAt;
      return Step::Diverged;
    }
    // Moves on only after the page is stored. After a store failure Resume reads the head again,
    // so a page committed without its answer arriving is not sent from a stale position.
    state_.sentSeq = page->back().seq;
    lastTouchMs_ = nowMs;
    if (page->size() < settings_.pageRecords) {
      more = false;
      return Step::Done;
    }
  }
  more = true;
  return Step::Done;
}

JournalReplication::Step JournalReplication::AuditPage(std::int64_t nowMs) {
  if (nowMs < auditAtMs_) return Step::Done;
  if (auditNext_ > auditTo_) {
    // The last walk is over: the next begins a while later, over all the database holds.
    auditNext_ = 1;
    auditTo_ = *state_.sentSeq;
  }
  const std::int64_t count = std::min<std::int64_t>(
      static_cast<std::int64_t>(settings_.auditRecords), auditTo_ - auditNext_ + 1);
  std::vector<RecordAsStored> records;
  if (count > 0) {
    // With the record before, whose hash the first one's is made over.
    const std::int64_t from = std::max<std::int64_t>(auditNext_ - 2, 0);
    // A page starting at 2001 with 2000 to check reads 2001 records after 1999: seq 2000 gives
    // only its hash, 2001 to 4000 are checked. At seq 1 there is no record before, and previous
    // stays empty.
    auto read = journal_.After(from, static_cast<std::size_t>(count + (auditNext_ - 1 - from)));
    if (!read) return Step::JournalFailed;
    records = std::move(*read);
  }
  std::string previous;
  if (!records.empty() && records.front().seq < auditNext_) {
    previous = records.front().hash.value_or(std::string());
    records.erase(records.begin());
  }
  // A journal with gaps can fill the count with records past auditTo_; those are left to a later
  // walk.
  records.erase(std::remove_if(records.begin(), records.end(),
                               [this](const RecordAsStored& r) { return r.seq > auditTo_; }),
                records.end());
  if (records.empty()) {
    auditNext_ = auditTo_ + 1;
    auditAtMs_ = nowMs + settings_.reauditMs;
    return Step::Done;
  }
  const auto differs = store_.Audit(stream_, previous, records);
  if (!differs) return Step::StoreFailed;
  if (*differs > 0) {
    divergesAt_ = *differs;
    return Step::Diverged;
  }
  auditNext_ = records.back().seq + 1;
  auditAtMs_ = nowMs + (auditNext_ > auditTo_ ? settings_.reauditMs : settings_.auditPauseMs);
  return Step::Done;
}

std::int64_t JournalReplication::Stopped(Step step, std::int64_t nowMs) {
  switch (step) {
    case Step::Done:
      break;
    case Step::JournalFailed:
      state_.phase = ReplicationState::Phase::JournalUnreadable;
      state_.error = journal_.error();
      state_.retryInMs = settings_.journalRetryMs;
      return nowMs + settings_.journalRetryMs;
    case Step::StoreFailed: {
      state_.phase = ReplicationState::Phase::Retrying;
      state_.error = store_.error();
      store_.Drop();
      if (connected_) backoff_.Disconnected(nowMs);
      connected_ = false;
      resumed_ = false;  // where to go on from is read again
      state_.retryInMs = backoff_.NextDelayMs();
      retryAtMs_ = nowMs + state_.retryInMs;
      KnowOldestUnsent();
      return retryAtMs_;
    }
    case Step::Diverged:
      state_.phase = ReplicationState::Phase::Diverged;
      state_.divergedAt = divergesAt_;
      state_.error.clear();
      // Told in the database too, for the plant's overview; the alarm is the owner's.
      (void)store_.Touch(stream_, settings_.identity, DivergenceText(divergesAt_));
      return nowMs + settings_.idleMs;
  }
  return nowMs;
}

// Remembers which sentSeq the time was read for, so waiting passes do not read the same record
// again; a failed read is not remembered and is tried on the next call.
void JournalReplication::KnowOldestUnsent() {
  if (!state_.sentSeq || state_.Lag() == 0) {
    state_.oldestUnsentUtcMs.reset();
    oldestKnownFor_ = -1;
    return;
  }
  if (oldestKnownFor_ == *state_.sentSeq) return;
  const auto next = journal_.After(*state_.sentSeq, 1);
  if (!next || next->empty()) return;
  state_.oldestUnsentUtcMs = next->front().at.utcMs;
  oldestKnownFor_ = *state_.sentSeq;
}

}  // namespace ormik

/*
 * Runs the thread that gets journal heads sealed. Committed feeds stored batches to the schedule;
 * Run sleeps until the schedule gives a head, has Seal ask for it and check the reply, appends the
 * resulting record to the journal and tells the schedule the outcome. mutex_ guards the schedule,
 * the stop flag and the status, and is let go during the exchange and the append, so the writer is
 * not held up by a slow sealer. A seal that comes back through Committed moves the head but asks
 * for no seal of its own.
 */
#include "JournalSealer.h"

#include <algorithm>
#include <chrono>

#include "DayTime.h"
#include "JournalKinds.h"
#include "SealExchange.h"
#include "SealKeys.h"
#include "SealRecord.h"

namespace ormik {

namespace {

// While a seal is due later, the clock is looked at this often: it may be set, or simulated.
constexpr std::int64_t kClockLookMs = 1000;

std::string RefusalText(const std::string& code) {
  if (code == seal_error::kBusy) return "служба печати занята другими клиентами";
  if (code == seal_error::kRate) return "служба печати отказала: слишком частые печати";
  if (code == seal_error::kInternal) return "служба печати не может записать свой журнал печатей";
  if (code == seal_error::kVersion) return "служба печати другой версии: протокол не совпадает";
  if (code == seal_error::kMalformed || code == seal_error::kTooLong) {
    return "служба печати не поняла запрос консоли";
  }
  if (code == seal_error::kTimeout) return "служба печати не дождалась запроса консоли";
  // A code of a newer sealer: bounded to a short word by the protocol's reading.
  return "служба печати отказала (код «" + code + "»)";
}

}  // namespace

bool SealStatus::operator==(const SealStatus& other) const {
  const bool sameSince =
      unsealedSince.has_value() == other.unsealedSince.has_value() &&
      (!unsealedSince || (unsealedSince->utcMs == other.unsealedSince->utcMs &&
                          unsealedSince->utcOffsetS == other.unsealedSince->utcOffsetS));
  return sameSince && problem == other.problem;
}

JournalSealer::JournalSealer(JournalSink& journal, Clock& clock, WallClock& wall, Settings settings,
                             StatusChanged statusChanged)
    : journal_(journal),
      clock_(clock),
      wall_(wall),
      settings_(std::move(settings)),
      statusChanged_(std::move(statusChanged)),
      schedule_(settings_.schedule) {}

JournalSealer::~JournalSealer() {
  Stop();
}

// A second call while the thread exists does nothing; after Stop has joined it, thread_ is no
// longer joinable and Start can run it again.
void JournalSealer::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] { Run(); });
}

void JournalSealer::Stop() {
  {
    // Set under the mutex so that Run cannot miss it between testing stopping_ and starting to
    // wait. The join below is outside the mutex, which Run needs to leave its loop.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void JournalSealer::Wake() {
  wake_.notify_all();
}

std::int64_t JournalSealer::NowMs() {
  return DayTimeMs(clock_.Now());
}

SealStatus JournalSealer::status() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return told_;
}

void JournalSealer::Committed(const std::string& stream, const std::vector<JournalRecord>& batch) {
  if (batch.empty() || stream.empty()) return;
  SealSchedule::Commit commit;
  commit.head = {stream, batch.back().seq, batch.back().hash};
  for (const JournalRecord& record : batch) {
    if (record.kind == kind::kSeal) continue;
    // Taken from the first record that is not a seal: for a seal followed by two other records,
    // firstAt is the second record's time and the count ends at 2.
    if (commit.records++ == 0) commit.firstAt = record.at;
    commit.batch = commit.batch || record.kind == kind::kBatch;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    schedule_.Committed(commit, NowMs());
  }
  wake_.notify_all();
}

// Called with mutex_ held, and statusChanged_ runs under it too: a callback that calls status() or
// Committed on this object would deadlock.
void JournalSealer::Tell() {
  SealStatus now;
  now.unsealedSince = schedule_.unsealedSince();
  // problem_ keeps the last failure's text even after a seal succeeds, so it is copied only while
  // records wait; otherwise old text would make the status look changed.
  if (now.unsealedSince) now.problem = problem_;
  if (now == told_) return;
  told_ = now;
  if (statusChanged_) statusChanged_(told_);
}

void JournalSealer::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    const std::int64_t now = NowMs();
    const std::optional<SealSchedule::Head> head = schedule_.Due(now);
    if (!head) {
      const std::optional<std::int64_t> due = schedule_.NextDueMs();
      if (!due) {
        wake_.wait(lock);
      } else {
        // Due at 70000 with the clock at 20000 leaves 50000, cut to 1000; at 69400 it leaves 600,
        // which is kept.
        const std::int64_t wait = std::clamp<std::int64_t>(*due - now, 1, kClockLookMs);
        wake_.wait_for(lock, std::chrono::milliseconds(wait));
      }
      continue;
    }
    lock.unlock();
    std::string problem;
    std::optional<JournalRecord> record = Seal(*head, problem);
    // Appended like any other record: the writer numbers, chains and stores it.
    if (record) journal_.Append(std::move(*record));
    lock.lock();
    if (record) {
      schedule_.Sealed(head->stream);
    } else {
      problem_ = problem;
      schedule_.Failed(head->stream, NowMs());
    }
    Tell();
  }
}

std::optional<JournalRecord> JournalSealer::Seal(const SealSchedule::Head& head,
                                                 std::string& problem) {
  const std::string request = SealRequestLine(SealAsk{head.stream, head.seq, head.hash});
  const SealExchangeResult exchange =
      ExchangeWithSealer(settings_.socketPath, request, settings_.exchangeTimeoutMs);
  if (exchange.outcome != SealExchangeResult::Outcome::Replied) {
    problem = SealExchangeProblem(exchange, settings_.socketPath, settings_.exchangeTimeoutMs);
    return std::nullopt;
  }
  const std::optional<SealReply> reply = ParseSealReply(exchange.reply);
  if (reply && std::holds_alternative<SealRefusal>(*reply)) {
    problem = RefusalText(std::get<SealRefusal>(*reply).code);
    return std::nullopt;
  }
  if (!reply || !std::holds_alternative<SealGrant>(*reply)) {
    problem = "служба печати ответила не по протоколу";
    return std::nullopt;
  }
  const SealGrant& grant = std::get<SealGrant>(*reply);
  // A reply can be well formed and still be for another head; storing it would count this head's
  // records as sealed.
  if (grant.stream != head.stream || grant.seq != head.seq || grant.hash != head.hash) {
    problem = "служба печати опечатала не ту запись, о которой её просили";
    return std::nullopt;
  }
  if (!SealSignatureValid(grant.key, SealBytes(grant), grant.signature)) {
    problem = "подпись службы печати не сходится с её же ключом";
    return std::nullopt;
  }
  // The stored stream starts empty, so the first grant counts as new. Keys A, A, B in one stream
  // give true, false, true; SealRecord then adds the key change only if the grant has one.
  const bool newEpochHere = storedKeyStream_ != head.stream || storedKey_ != grant.key;
  storedKeyStream_ = head.stream;
  storedKey_ = grant.key;
  return SealRecord(grant, wall_.Now(), newEpochHere);
}

}  // namespace ormik

/*
 * Matches alarm beginnings with their ends, for records read in either direction.
 * AlarmEpisodePairing reads oldest first and builds whole episodes; NewestFirstPairing meets the
 * ends first and keeps them as claims on beginnings still to come; EpisodeLinker writes the
 * beginning's number into an end that lacks it. An end that names its beginning is matched by that
 * number alone, any other by alarm code, and both pairings forget the codes at a program start.
 */
#include "AlarmEpisodes.h"

#include <algorithm>

#include "JournalKinds.h"
#include "JournalTime.h"

namespace ormik {

namespace {

constexpr char kBeginSeq[] = "begin_seq";

// Records without a code share code 0 and so can still pair with each other.
std::int64_t CodeOf(const JournalRecord& r) {
  return r.Integer("code").value_or(0);
}

AlarmEpisode Begun(const JournalRecord& begin) {
  AlarmEpisode e;
  e.beginSeq = begin.seq;
  e.code = CodeOf(begin);
  e.text = begin.Text("text");
  e.cause = begin.Text("cause");
  e.begin = begin.at;
  return e;
}

// Closes an episode, keeping the text and cause its beginning gave. A beginSeq of 0 marks one
// built from the end record alone.
void End(AlarmEpisode& e, const JournalRecord& alarm) {
  e.state = EpisodeState::Ended;
  e.endSeq = alarm.seq;
  if (e.text.empty()) e.text = alarm.Text("text");
  if (e.cause.empty()) e.cause = alarm.Text("cause");
  e.end = ParseLocalIsoText(alarm.Text("end")).value_or(alarm.at);
  e.durationS = alarm.Number("duration_s").value_or(0.0);
  if (e.beginSeq == 0) {
    // Without its beginning: begun when the record says, or its duration before the end.
    const auto begin = ParseLocalIsoText(alarm.Text("begin"));
    // Needs e.end and e.durationS, set above: an end at 100000 ms after 2.5 s began at 97500 ms.
    e.begin = begin ? *begin
                    : WallTime{e.end->utcMs - static_cast<std::int64_t>(e.durationS * 1000.0),
                               e.end->utcOffsetS};
  }
  e.count = alarm.Integer("count").value_or(0);
  e.endedBy = alarm.Text("ended_by");
}

}  // namespace

std::optional<std::int64_t> BeginSeqOf(const JournalRecord& alarm) {
  const auto seq = alarm.Integer(kBeginSeq);
  // Zero or less counts as no name, so the end is matched by code.
  if (!seq || *seq <= 0) return std::nullopt;
  return seq;
}

void AlarmEpisodePairing::Add(const JournalRecord& r) {
  if (r.kind == kind::kAlarmBegin) {
    // The containers hold indexes, because push_back may move the episodes themselves.
    const std::size_t index = episodes_.size();
    episodes_.push_back(Begun(r));
    unended_.insert(index);
    if (r.seq > 0) unendedBySeq_[r.seq] = index;
    unendedByCode_[CodeOf(r)].push_back(index);
    return;
  }
  if (r.kind == kind::kProgramStart) {
    // Every episode still unended belonged to a run that has ended. An end naming it may
    // still come (a later run closing what the last one left open); an end without a name
    // never crosses a run.
    for (const std::size_t index : unended_) {
      AlarmEpisode& e = episodes_[index];
      // An episode cut short earlier stays in unended_, and this keeps the end time its first
      // program start gave it.
      if (e.state != EpisodeState::Standing) continue;
      e.state = EpisodeState::CutShort;
      e.end = r.at;
    }
    unendedByCode_.clear();
    return;
  }
  if (r.kind != kind::kAlarm) return;
  std::optional<std::size_t> index;
  const std::int64_t code = CodeOf(r);
  // A name that is not found does not fall back to the code; such an end gets an episode of its
  // own.
  if (const auto named = BeginSeqOf(r)) {
    if (const auto it = unendedBySeq_.find(*named); it != unendedBySeq_.end()) index = it->second;
  } else if (const auto it = unendedByCode_.find(code);
             it != unendedByCode_.end() && !it->second.empty()) {
    // Of several beginnings with this code, the latest is closed.
    index = it->second.back();
  }
  if (!index) {  // its beginning was not read, or was lost
    AlarmEpisode e;
    e.code = code;
    End(e, r);
    episodes_.push_back(std::move(e));
    return;
  }
  AlarmEpisode& e = episodes_[*index];
  // The episode has to leave all the containers, or a second end could claim it again.
  unended_.erase(*index);
  if (e.beginSeq > 0) unendedBySeq_.erase(e.beginSeq);
  if (const auto it = unendedByCode_.find(e.code); it != unendedByCode_.end()) {
    auto& sameCode = it->second;
    // Searched for and not popped, since a named end may close an episode that is not the latest
    // of its code.
    const auto at = std::find(sameCode.begin(), sameCode.end(), *index);
    if (at != sameCode.end()) sameCode.erase(at);
  }
  End(e, r);
}

std::vector<AlarmEpisode> AlarmEpisodePairing::Finish() {
  std::vector<AlarmEpisode> out = std::move(episodes_);
  episodes_.clear();
  unended_.clear();
  unendedBySeq_.clear();
  unendedByCode_.clear();
  // An end without a beginning was appended when its end was read, so order by beginning has to be
  // restored; ties keep their reading order.
  std::stable_sort(out.begin(), out.end(), [](const AlarmEpisode& a, const AlarmEpisode& b) {
    return a.begin.utcMs < b.begin.utcMs;
  });
  return out;
}

std::vector<AlarmEpisode> PairAlarmEpisodes(const std::vector<JournalRecord>& records) {
  AlarmEpisodePairing pairing;
  for (const JournalRecord& r : records) pairing.Add(r);
  return pairing.Finish();
}

// Tells whether the end of a beginning was already met. Reading back an unnamed end of code 3 and
// then two beginnings of code 3, the first beginning uses up the claim and gives true, the older
// one false.
bool NewestFirstPairing::Ended(const JournalRecord& r) {
  if (r.kind == kind::kProgramStart) {
    claimsByCode_.clear();  // an end without a name never crosses a run
    return false;
  }
  if (r.kind == kind::kAlarm) {
    if (const auto named = BeginSeqOf(r)) {
      ++claimedSeqs_[*named];
    } else {
      ++claimsByCode_[CodeOf(r)];
    }
    return false;
  }
  if (r.kind != kind::kAlarmBegin) return false;
  if (const auto it = claimedSeqs_.find(r.seq); it != claimedSeqs_.end()) {
    claimedSeqs_.erase(it);
    return true;
  }
  if (const auto it = claimsByCode_.find(CodeOf(r)); it != claimsByCode_.end()) {
    // A count at zero must be erased, because finding an entry is taken to mean that a claim is
    // left.
    if (--it->second == 0) claimsByCode_.erase(it);
    return true;
  }
  return false;
}

// With the last program start at 55, a beginning at 40 is cut short and one at 60 still stands.
EpisodeState UnendedState(std::int64_t beginSeq, std::int64_t lastProgramStartSeq) {
  return beginSeq < lastProgramStartSeq ? EpisodeState::CutShort : EpisodeState::Standing;
}

// Returns the number of the beginning that an end record closes. One beginning is kept per code,
// so a newer one replaces the older.
std::optional<std::int64_t> EpisodeLinker::Take(JournalRecord& r) {
  if (r.kind == kind::kAlarmBegin) {
    open_[CodeOf(r)] = r;
    return std::nullopt;
  }
  if (r.kind != kind::kAlarm) return std::nullopt;
  if (const auto named = BeginSeqOf(r)) {
    // Already linked (a batch stored again after a commit of unknown outcome, or a reader).
    for (auto it = open_.begin(); it != open_.end(); ++it) {
      // The map is keyed by code, so the number is compared entry by entry; a newer beginning of
      // the same code stays open.
      if (it->second.seq == *named) {
        open_.erase(it);
        break;
      }
    }
    return named;
  }
  const auto it = open_.find(CodeOf(r));
  if (it == open_.end()) return std::nullopt;
  const std::int64_t begin = it->second.seq;
  r.Set(kBeginSeq, begin);
  open_.erase(it);
  return begin;
}

std::vector<JournalRecord> EpisodeLinker::TakeOpen() {
  std::vector<JournalRecord> begins;
  begins.reserve(open_.size());
  for (auto& entry : open_) begins.push_back(std::move(entry.second));
  open_.clear();
  // Puts the beginnings, which were held by code, back into sequence order.
  std::sort(begins.begin(), begins.end(),
            [](const JournalRecord& a, const JournalRecord& b) { return a.seq < b.seq; });
  return begins;
}

// Returns the first match in list order. With an end at 20, an acknowledgement at 15 counts only
// if flagged standing, one at 25 only if not; an endSeq of 0 means no end yet, so the flag is
// required.
const JournalRecord* AcknowledgementOf(std::int64_t endSeq,
                                       const std::vector<JournalRecord>& acksAfterBegin) {
  for (const JournalRecord& ack : acksAfterBegin) {
    const bool beforeEnd = endSeq == 0 || ack.seq < endSeq;
    if (beforeEnd && ack.Flag("standing")) return &ack;
    if (!beforeEnd && !ack.Flag("standing")) return &ack;
  }
  return nullptr;
}

}  // namespace ormik

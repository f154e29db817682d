#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "JournalRecord.h"

namespace ormik {

// An alarm episode is begun by an `alarm_begin` record and ended by one `alarm` record,
// which names its beginning in `begin_seq`. Journals written before `begin_seq` was kept
// are paired by the rule those programs followed: an `alarm` ends the latest unended
// beginning of its code. A beginning that no `alarm` ends stands while its run goes on,
// and was cut short when a later run started.
enum class EpisodeState {
  Ended,     // its `alarm` record is stored
  Standing,  // not ended, and no run has started since
  CutShort,  // not ended: its run ended first (the program was killed or lost power)
};

struct AlarmEpisode {
  EpisodeState state = EpisodeState::Standing;
  std::int64_t beginSeq = 0;  // its alarm_begin; 0 when that is not among the records read
  std::int64_t endSeq = 0;    // its alarm; 0 while not ended
  std::int64_t code = 0;
  std::string text;
  std::string cause;  // reply, timeout, write
  WallTime begin;
  // Ended: the recorded end; CutShort: the start of the next run; Standing: none.
  std::optional<WallTime> end;
  double durationS = 0.0;  // Ended only: as recorded
  std::int64_t count = 0;  // Ended only: replies with the alarm
  std::string endedBy;     // Ended only: reply, other_alarm, program_stop
};

// The sequence number of the beginning an `alarm` record names; nothing when it names none.
std::optional<std::int64_t> BeginSeqOf(const JournalRecord& alarm);

// Pairs records read in sequence order (records of other kinds are passed over), holding
// only the episodes: linear in the records, so a journal of millions streams through it.
class AlarmEpisodePairing {
 public:
  void Add(const JournalRecord& record);
  // The episodes, in the order of their beginnings (an end whose beginning was not read
  // counts as begun at its recorded beginning).
  std::vector<AlarmEpisode> Finish();

 private:
  std::vector<AlarmEpisode> episodes_;
  std::set<std::size_t> unended_;                     // indexes of beginnings not ended
  std::map<std::int64_t, std::size_t> unendedBySeq_;  // beginSeq -> index
  std::map<std::int64_t, std::vector<std::size_t>> unendedByCode_;  // in order of beginning
};

std::vector<AlarmEpisode> PairAlarmEpisodes(const std::vector<JournalRecord>& records);

// The same pairing for a reader going backwards, as a tab pages from the newest record:
// fed `alarm`, `alarm_begin` and `program_start` records newest first, it tells for each beginning
// whether an end read before it ends it (the tab then shows the ended episode in its place).
class NewestFirstPairing {
 public:
  // True for an alarm_begin whose end has been read; false for anything else.
  bool Ended(const JournalRecord& record);

 private:
  std::map<std::int64_t, int> claimedSeqs_;
  std::map<std::int64_t, int> claimsByCode_;  // ends without begin_seq, by code
};

// The acknowledgement of an episode, among the `alarm_ack` records of its code stored after
// its beginning (oldest first): the first made while it stood (before its end, `standing`),
// else, for an ended episode (endSeq > 0), the first after its end that found it cleared.
// One click acknowledges every episode it finds, so a code's cleared episodes share the
// click's time and operator. Nothing when none is found.
const JournalRecord* AcknowledgementOf(std::int64_t endSeq,
                                       const std::vector<JournalRecord>& acksAfterBegin);

// The state of a beginning no end was found for, given the last program start in the journal.
EpisodeState UnendedState(std::int64_t beginSeq, std::int64_t lastProgramStartSeq);

// Gives each `alarm` record the seq of its beginning (`begin_seq`) as records are stored:
// called for every record in order, after the record got its seq. The one place that tells
// which episodes stand open: the writer links with it, a reader following new records as
// they come (the trend, the alarms tab) finds what an end closes, and the open that resumes
// a journal finds the episodes its last run left open.
class EpisodeLinker {
 public:
  // For an `alarm`: the seq of the beginning it closes (named, or the open one of its code),
  // which it now names. Nothing for other records, or when nothing open is closed.
  std::optional<std::int64_t> Take(JournalRecord& record);
  // Episodes begun and not yet ended: their `alarm_begin` records, by code.
  const std::map<std::int64_t, JournalRecord>& open() const { return open_; }
  // The beginnings still open, oldest first, which are then no longer open (their run ended).
  std::vector<JournalRecord> TakeOpen();

 private:
  std::map<std::int64_t, JournalRecord> open_;  // code -> its beginning
};

}  // namespace ormik

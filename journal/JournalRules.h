#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "AlarmEpisodeCutter.h"
#include "ConsoleEvents.h"
#include "JournalSink.h"
#include "OperatorIdentity.h"
#include "WallClock.h"

namespace ormik {

// Turns what the console, its link and the program report into the journal's records:
// batches from the growth of the sum, dosing periods, one record per alarm episode,
// operator actions and link changes. Pure: the records go to a sink, the time comes from
// a clock, so every rule runs on fakes in simulated time. Every operator action names who
// did it (the desktop login and full name from `identity`); the program's start and stop
// also name the host.
//
// Every kilogram the sum grows by is in one batch record: the first reading of a run is
// measured from the last sum the journal holds for the scale (growth found there is one
// batch flagged `unobserved`), growth first seen after an alarm episode or a link fault is
// flagged `after_gap` (it may be several batches), and a fall of the sum starts a new
// baseline with a record of its own, followed by the sum itself as a batch: all that was
// dosed since the zeroing (see SumReading.h). A batch's total is the first total read
// after it; its Доза and Остаток are the ones this run read from its controller. A dosing
// period's summary is written after the sum read once dosing stopped, with the last batch.
class JournalRules : public ConsoleEvents {
 public:
  struct ProgramInfo {
    std::string version;
    std::string port;
    std::string journal;
  };
  // The last record of the previous run when that run did not end with a clean stop.
  struct UncleanEnd {
    std::int64_t lastSeq = 0;
    WallTime lastAt;
  };
  // An alarm episode the journal shows begun and never ended: its run ended uncleanly.
  struct OpenEpisode {
    std::int64_t code = 0;
    std::string text;
    std::string cause;
    WallTime begin;
    WallTime end;               // the last record of the run it was open in
    std::int64_t beginSeq = 0;  // its alarm_begin
  };
  // What the journal holds from before this run.
  struct Resume {
    std::optional<UncleanEnd> unclean;
    std::optional<double> lastSum;  // the last sum recorded for this scale
    std::vector<OpenEpisode> openEpisodes;
  };
  // The operator moved the console to another port (who did it comes from the identity).
  struct PortSwitch {
    std::string from;
    std::string to;
  };

  JournalRules(JournalSink& sink, WallClock& clock, const OperatorIdentitySource& identity);
  // Without a desktop session (rules built in code): actions name nobody.
  JournalRules(JournalSink& sink, WallClock& clock);

  void ProgramStarted(const ProgramInfo& info, const std::optional<UncleanEnd>& previous);
  // Closes what the previous run left open, then records the start; `portSwitch` when the
  // run begins by a port switch.
  void ProgramStarted(const ProgramInfo& info, const Resume& resume,
                      const PortSwitch* portSwitch = nullptr);
  // Starts a run whose journal is still being opened: the start is recorded now, and the
  // console's events wait (in order, a bounded number) until Resumed() gives the last sum,
  // so that the first reading is measured from it. `portSwitch` as for ProgramStarted.
  void ProgramStarting(const ProgramInfo& info, const PortSwitch* portSwitch = nullptr);
  // The journal has been opened: the last sum it holds for the scale, none when it holds
  // none. The events that waited are taken now.
  void Resumed(std::optional<double> lastSum);
  // The journal could not be opened (or not in time): its last sum is not known. The
  // events that waited are taken now; the run's first reading is recorded unsettled
  // (SumReading.h), and the writer measures it from the file's last sum when it stores it.
  void ResumedWithoutLastSum();
  // What closes the previous run where it was left open: its alarm episodes, ended where
  // it ended, and the note that it ended uncleanly, made at `at`. For a start that learns
  // it only once the journal has been opened, on the writer's thread; they go before what
  // this run has recorded meanwhile.
  static std::vector<JournalRecord> ResumeRecords(const Resume& resume, WallTime at);
  static JournalRecord UncleanStopRecord(const UncleanEnd& previous, WallTime at);
  // Ends an open alarm episode, then records the clean stop.
  void ProgramStopped();
  // Ends the run on the old port as a clean stop does, the switch recorded before the stop.
  // The new port's run begins with ProgramStarted; its baselines start afresh.
  void PortSwitchedAway(const PortSwitch& portSwitch);
  // The link's state as shown in status panel 0: `state` as listed in JournalRecord.h.
  void LinkChanged(const std::string& state, const std::string& text);
  // The operator acknowledged alarm `code` (its text as shown, from the alarm list);
  // `standing`: its fault still stood.
  void AlarmAcknowledged(std::int64_t code, const std::string& text, bool standing);
  // An operator's action on something beside the controller (a production order's start or
  // end): recorded after what came before it, with who did it.
  void OperatorAction(const char* kind, std::vector<JournalField> fields);
  // An action refused for want of a role: `what` and `name` as the action's own records
  // name it, and the role it needed.
  void ActionRefused(const std::string& what, const std::string& name, Role needed);

  void Report(const ConsoleEvent& event) override;

 private:
  struct Episode {
    std::uint8_t code = 0;
    std::string text;
    std::string cause;
    WallTime begin;
    std::int64_t count = 0;
  };

  void OnSum(const ConsoleEvent& event);
  void OnWeight(const ConsoleEvent& event);
  void OnAlarm(const ConsoleEvent& event);
  void OnParam(const ConsoleEvent& event);
  // A sum reading as a batch record not yet measured (SumReading.h).
  JournalRecord ReadingRecord(const ConsoleEvent& sum, bool first) const;
  // Writes the batch waiting for its total, without one, then the summary of a dosing
  // period when it waited for that batch.
  void FlushBatch();
  void WriteDosingStop();
  void EndEpisode(const char* endedBy);
  void ResetRun();
  void EmitStart(const ProgramInfo& info, const PortSwitch* portSwitch);
  // Takes the events held while the journal opened, its last sum unknown when none came.
  void StopAwaiting();
  void TakeHeldEvents();
  // Writes what waits to be written first, then the record.
  void Emit(const char* kind, std::vector<JournalField> fields);
  void Append(const char* kind, std::vector<JournalField> fields);
  // An operator action: its fields, then who did it (user, full_name[, host]).
  void EmitAction(const char* kind, std::vector<JournalField> fields, bool withHost = false);

  JournalSink& sink_;
  WallClock& clock_;
  std::string port_;
  const OperatorIdentitySource& identity_;
  std::optional<double> lastSum_;
  bool lastSumUnknown_ = false;  // the journal did not tell it: the first reading is unsettled
  bool firstReading_ = true;
  std::optional<bool> dosing_;
  std::int64_t batchesWhileDosing_ = 0;
  double dosedKg_ = 0.0;
  std::optional<int> dosedPlaces_;  // the most places among the dosing period's batches
  bool stopPending_ = false;        // dosing stopped; its summary waits for the sum read after it
  bool stopSumSeen_ = false;        // that sum has been read; the summary follows its batch
  std::optional<std::string> readDose_;  // as read from this run's controller
  std::optional<std::string> readResidual_;
  bool gapSinceSum_ = false;
  AlarmEpisodeCutter episodes_;  // where the events begin and end episode_
  std::optional<Episode> episode_;
  std::optional<JournalRecord> heldBatch_;  // waits for the total read after it
  bool awaitingResume_ = false;
  std::vector<ConsoleEvent> heldEvents_;  // while awaiting the journal's last sum
};

}  // namespace ormik

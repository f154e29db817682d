#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ConsoleEvents.h"
#include "JournalSink.h"
#include "WallClock.h"

namespace ormik {

// Turns what the console, its link and the program report into the journal's records:
// batches from the growth of the sum, dosing periods, one record per alarm episode,
// operator actions and link changes. Pure: the records go to a sink, the time comes from
// a clock, so every rule runs on fakes in simulated time.
class JournalRules : public ConsoleEvents {
 public:
  struct ProgramInfo {
    std::string version;
    std::string port;
    std::string journal;
    std::string user;
  };
  // The last record of the previous run when that run did not end with a clean stop.
  struct UncleanEnd {
    std::int64_t lastSeq = 0;
    WallTime lastAt;
  };

  JournalRules(JournalSink& sink, WallClock& clock);

  void ProgramStarted(const ProgramInfo& info, const std::optional<UncleanEnd>& previous);
  // The note that the previous run ended uncleanly, made at `at`: for a start that learns
  // it only once the journal has been opened, after ProgramStarted(info, nullopt).
  static JournalRecord UncleanStopRecord(const UncleanEnd& previous, WallTime at);
  // Ends an open alarm episode, then records the clean stop.
  void ProgramStopped();
  // The link's state as shown in status panel 0: `state` as listed in JournalRecord.h.
  void LinkChanged(const std::string& state, const std::string& text);
  // The operator `user` moved the console from port `from` to `to` (the port chooser).
  void PortSwitched(const std::string& from, const std::string& to, const std::string& user);
  // The operator `user` acknowledged alarm `code` (from the alarm list).
  void AlarmAcknowledged(std::uint8_t code, const std::string& text, bool standing,
                         const std::string& user);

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
  void EndEpisode(const char* endedBy);
  void Emit(const char* kind, std::vector<JournalField> fields);

  JournalSink& sink_;
  WallClock& clock_;
  std::optional<double> lastSum_;
  std::optional<double> lastTotal_;
  std::optional<bool> dosing_;
  std::int64_t batchesWhileDosing_ = 0;
  double dosedKg_ = 0.0;
  bool linkGapSinceSum_ = false;
  std::optional<Episode> episode_;
};

}  // namespace ormik

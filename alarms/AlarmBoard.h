#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "AlarmEpisodeCutter.h"
#include "Beeper.h"
#include "ConsoleEvents.h"

namespace ormik {

// An alarm's state as ISA-18.2 names them. Acknowledged and cleared is normal: off the list.
enum class AlarmState : std::uint8_t {
  Unacknowledged,         // standing, nobody has acknowledged it yet
  Acknowledged,           // standing, acknowledged
  ClearedUnacknowledged,  // over, but stays listed until acknowledged
};

// One row of the alarm list: one episode of an alarm. A code that comes back after its
// episode ended is a new episode with a row of its own.
struct AlarmEntry {
  std::uint64_t episode = 0;  // the board's own number of the episode, rising
  std::uint8_t code = 0;
  std::string text;          // the banner's text ("" for a code without one)
  DateTime since = 0.0;      // the console's time when the episode began
  DateTime clearedAt = 0.0;  // when it ended (ClearedUnacknowledged only)
  std::int64_t raised = 0;   // times the console raised it in this episode
  AlarmState state = AlarmState::Unacknowledged;
  bool console = false;  // the console's own fault (its journal), not a controller's code
  bool notice = false;   // the console's own notice (a batch out of tolerance)
  std::string source;    // which of the console's own faults ("" the journal's)
};

// What one acknowledgement took off the operator's hands.
struct AlarmAcknowledgement {
  std::uint8_t code = 0;
  std::string text;
  DateTime since = 0.0;
  bool standing = false;  // the fault still stood when acknowledged
  bool console = false;   // the console's own fault, not the controller's
  bool notice = false;    // the console's own notice: its acknowledgement is the operator's
};

// The alarms the operator has to see, from what the console reports. One episode per
// standing alarm, cut from the events as the journal cuts them (AlarmEpisodeCutter). Each
// episode keeps its row until it is both cleared and acknowledged; a returning code never
// reuses or hides an earlier row. The banner's own life is the console's and does not change
// with an acknowledgement; only the beeps of an acknowledged episode are silenced
// (Silenced). A code raised again after its episode ended is a new episode, unacknowledged
// and sounding again.
class AlarmBoard : public ConsoleEvents {
 public:
  void Report(const ConsoleEvent& event) override;

  // The console's own fault (its journal cannot be written) stands with `text`, listed
  // beside the controller's alarms at once, or is over (`text` empty): then it stays
  // listed as cleared until acknowledged. It neither sounds nor ends a controller's episode.
  void ConsoleFault(const std::string& text, DateTime at) { ConsoleFault({}, text, at); }
  // The same for another of the console's own faults, each `source` ("plant-db") with a row
  // of its own, apart from the journal's ("").
  void ConsoleFault(const std::string& source, const std::string& text, DateTime at);
  // An event of the console's own that is over as it happens (a batch out of tolerance):
  // an episode of its own, listed as cleared until acknowledged, announced by one short
  // beep of the notice bell. The controller's silence does not mute it: it is news.
  void ConsoleNotice(const std::string& text, DateTime at);
  void SetNoticeBell(Beeper* bell) { noticeBell_ = bell; }

  // Acknowledges every unacknowledged alarm: standing ones stay listed as acknowledged,
  // cleared ones leave the list. Returns what it acknowledged, oldest episode first.
  std::vector<AlarmAcknowledgement> AcknowledgeAll();

  // Newest episode first.
  const std::vector<AlarmEntry>& entries() const { return entries_; }
  bool HasUnacknowledged() const;
  // The standing episode has been acknowledged: its further beeps are not to sound.
  bool Silenced() const;

  // Called after every change of entries(), on the console's thread.
  std::function<void()> onChanged;

 private:
  AlarmEntry* Standing();
  void EndStanding(DateTime at);
  // A new row of the console's own, newest first.
  void AddConsoleEntry(const std::string& text, DateTime at, AlarmState state, bool notice,
                       const std::string& source = {});
  void Changed();

  AlarmEpisodeCutter cutter_;        // where the console's events begin and end episodes
  std::vector<AlarmEntry> entries_;  // newest first
  std::uint64_t standing_ = 0;       // the standing episode, 0 for none
  std::uint64_t lastEpisode_ = 0;
  Beeper* noticeBell_ = nullptr;
};

}  // namespace ormik

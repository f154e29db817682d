#pragma once

#include <cstdint>
#include <optional>

#include "ConsoleEvents.h"

namespace ormik {

// What one of the console's events does to the standing alarm episode.
struct AlarmEpisodeCut {
  bool ended = false;     // the standing episode ended (before a new one begins)
  bool begun = false;     // an episode of the event's code began
  bool repeated = false;  // the standing episode's code was raised again: still one episode
};

// Where the console's events cut its alarm episodes, for the alarm list and the journal
// alike, so that both count the same ones: one episode per standing alarm. The same code
// raised again belongs to it, another code ends it and begins its own, an accepted reply
// ends it. Pure: it keeps only the standing code.
class AlarmEpisodeCutter {
 public:
  AlarmEpisodeCut Take(const ConsoleEvent& event);
  // Ends the standing episode from outside the events (the program stops, the port is
  // switched); false when none stood.
  bool End();
  std::optional<std::uint8_t> standing() const { return standing_; }

 private:
  std::optional<std::uint8_t> standing_;
};

}  // namespace ormik

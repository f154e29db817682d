/*
 * Tracks the one standing alarm code and tells for each event whether an episode ended, began or
 * was repeated.
 */
#include "AlarmEpisodeCutter.h"

namespace ormik {

AlarmEpisodeCut AlarmEpisodeCutter::Take(const ConsoleEvent& event) {
  AlarmEpisodeCut cut;
  if (event.kind == ConsoleEventKind::ReplyAccepted) {
    cut.ended = End();
    return cut;
  }
  if (event.kind != ConsoleEventKind::AlarmRaised) return cut;
  // With nothing standing the optional equals no code, not even 0.
  if (standing_ == event.code) {
    cut.repeated = true;
    return cut;
  }
  cut.ended = End();
  cut.begun = true;
  standing_ = event.code;
  return cut;
}

bool AlarmEpisodeCutter::End() {
  const bool stood = standing_.has_value();
  standing_.reset();
  return stood;
}

}  // namespace ormik

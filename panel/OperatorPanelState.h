#pragma once

#include <optional>
#include <string>

#include "ConsoleEvents.h"
#include "ScaleState.h"
#include "ScaleWord.h"

namespace ormik {

// What the operator's panel knows of the scale, kept from the console's events as every
// other observer keeps it (ScaleStateTracker), plus what only the panel needs: the weight's
// places, whether the weight shown is the controller's (confirmed), and why the link counts
// as down. The link is down as the orders take it: the port reports a fault, a request went
// unanswered or unwritten and no reply has been accepted since, or no weight has been read
// since the line was lost (or ever).
class OperatorPanelState {
 public:
  // Each returns whether what the panel shows may have changed.
  bool Apply(const ConsoleEvent& event);
  bool LinkChanged(bool up);

  ScaleWord Word() const;
  const ScaleState& scale() const { return tracker_.state(); }
  // The places after the comma of the latest weight reply; none before the first.
  std::optional<int> weightPlaces() const { return weightPlaces_; }
  // The weight shown was read from the controller since the line was last lost.
  bool weightConfirmed() const { return weightConfirmed_; }
  // Доза's places as its panel shows it (two until it is read).
  int dosePlaces() const { return dosePlaces_; }
  // The text of the alarm standing, the controller's or the link's; empty when none.
  std::string alarmText() const;

 private:
  ScaleStateTracker tracker_;
  std::optional<int> weightPlaces_;
  bool weightConfirmed_ = false;
  bool portUp_ = true;  // the port reports faults as they come; none told yet is none
  bool lineLost_ = false;
  bool alarmIsLink_ = false;  // the standing alarm is the console's own: no reply, no write
  int dosePlaces_ = 2;
};

}  // namespace ormik

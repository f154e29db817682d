#pragma once

#include "AlarmBoard.h"
#include "Beeper.h"

namespace ormik {

// Stands between the console's bell and the speaker: a beep sounds unless the standing
// alarm's episode has been acknowledged. The console still asks for every beep it always
// did; only what reaches the speaker is filtered, so a new episode sounds again.
class AlarmBeepGate : public Beeper {
 public:
  AlarmBeepGate(Beeper& speaker, const AlarmBoard& alarms) : speaker_(speaker), alarms_(alarms) {}

  void Beep() override {
    if (!alarms_.Silenced()) speaker_.Beep();
  }

 private:
  Beeper& speaker_;
  const AlarmBoard& alarms_;
};

}  // namespace ormik

/*
 * Plays the controller's side of the exchange for the console tests. A tick moves the clock, fires
 * the console's timer, takes the frames it wrote and feeds the replies straight back into the
 * port. Start-up repeats that until the read cycle is over and the weight is the current request.
 */
#include "ScriptedController.h"

namespace ormik::testkit {

// The size check comes first because the subtraction is unsigned. "0,01" at size 10 becomes
// "0000000,01".
std::string Field(const std::string& text, std::size_t size) {
  return text.size() >= size ? text : std::string(size - text.size(), '0') + text;
}

std::string ScriptedController::ReplyTo(const std::string& frame) const {
  if (silent || frame.size() != 3 || frame[0] != 'T') return {};
  switch (frame[2]) {
    case 'M':
      return min;
    case 'J':
      return max;
    case 'N':
      return doza;
    case 'P':
      return total;
    case 'F':
      return sum;
    case 'D':
      return inf;
    default:
      // Weight requests, commands and writes are all answered with the weight.
      return weight;
  }
}

QStringList Frames(const std::vector<std::string>& writes) {
  QStringList frames;
  for (const auto& w : writes) frames << QString::fromLatin1(w.data(), int(w.size()));
  return frames;
}

QStringList TickAndAnswer(TFrmMainWght& console, fakes::FakePort& port, fakes::FakeClock& clock,
                          const ScriptedController& controller) {
  clock.ms += kTickIntervalMs;
  console.TimerTimer();
  const auto writes = port.TakeWrites();
  for (const auto& frame : writes) {
    const std::string reply = controller.ReplyTo(frame);
    if (!reply.empty()) port.Receive(reply);
  }
  return Frames(writes);
}

QStringList TickAndAnswer(fakes::ConsoleRig& rig, const ScriptedController& controller) {
  return TickAndAnswer(*rig.console, rig.port, rig.clock, controller);
}

void RunStartUp(fakes::ConsoleRig& rig, const ScriptedController& controller) {
  // The limit of 20 ticks ends the loop even if the controller is silent.
  for (int i = 0; i < 20 && (rig.console->ReadCycleOn == 1 || rig.console->ReqCode != ReadWeight);
       ++i) {
    TickAndAnswer(rig, controller);
  }
}

}  // namespace ormik::testkit

/*
 * Runs one line of text as a command on the simulated controller and its line faults. RunCommand
 * splits the line into words, checks whether the verb must have a value, and then applies it
 * through the references it was given. Commands that change state end in a shared status line, so
 * the user sees the result at once. Unplugging, plugging and quitting change nothing here: they
 * come back as an action for the caller to perform.
 */
#include "SimCommand.h"

#include "SimNumber.h"

#include <sstream>

namespace ormik::sim {

namespace {

// Stores a value only when the word is recognised, which lets a caller pass a live flag directly:
// a bad word leaves it as it was.
bool ParseOnOff(const std::string& word, bool& value) {
  if (word == "on" || word == "1") return value = true, true;
  if (word == "off" || word == "0") return value = false, true;
  return false;
}

bool ParseNumber(const std::string& word, double& value) {
  return ParseNonNegative(word, value);
}

bool ParseInt(const std::string& word, int low, int high, int& value) {
  double number = 0.0;
  // The cast drops the fraction, so a number that differs from its cast is not whole: "12,0"
  // passes as 12 and "12.5" is refused.
  if (!ParseNumber(word, number) || number != static_cast<int>(number)) return false;
  value = static_cast<int>(number);
  return value >= low && value <= high;
}

CommandResult Refused(const std::string& why) {
  return {false, why, SimAction::None};
}

const char* PhaseName(ControllerModel::Phase phase) {
  switch (phase) {
    case ControllerModel::Phase::Filling:
      return "filling";
    case ControllerModel::Phase::Settling:
      return "settling";
    case ControllerModel::Phase::Emptying:
      return "emptying";
    case ControllerModel::Phase::Stopped:
      break;
  }
  return "stopped";
}

}  // namespace

// This text is kept by hand beside the verbs in RunCommand, so a new verb has to be added in both
// places.
std::string SimCommandHelp() {
  return "commands:\n"
         "  alarm N         every reply is alarm N (1..11) until 'alarm 0'\n"
         "  alarm-once N    the next reply only is alarm N\n"
         "  silence on|off  answer nothing\n"
         "  split MS        send each reply in two bursts MS ms apart (0 = off)\n"
         "  garbage on|off  answer with noise of the wrong length\n"
         "  pace on|off     send byte by byte at the 4800-baud character time\n"
         "  badvalue on|off number replies carry values that do not convert\n"
         "  readonly on|off parameter writes are answered but not taken\n"
         "  clear           no alarm, no line faults\n"
         "  start | stop | zero | zero-total   as the console's commands\n"
         "  weight KG | dose KG | residual KG | limit KG\n"
         "  next KG         the next batch weighs KG (queued, one per command)\n"
         "  unplug | plug   remove the line and bring it back (pseudo-terminal only)\n"
         "  status | help | quit";
}

// Reads state without changing it. Pending alarms and queued batches are not shown, and the weight
// is the model's own value, without the clamp applied to line replies.
std::string SimStatus(const ControllerModel& c, const LineFaults& f) {
  const auto onOff = [](bool on) { return on ? "on" : "off"; };
  return std::string(PhaseName(c.phase())) + " weight " + FixedText(c.WeightKg(), 3) + " sum " +
         FixedText(c.SumKg(), 2) + " total " + FixedText(c.TotalKg(), 0) + " batches " +
         std::to_string(c.Batches()) + " | dose " + FixedText(c.params().doseKg, 2) + " residual " +
         FixedText(c.params().residualKg, 2) + " limit " + std::to_string(c.params().limitKg) +
         " | silence " + onOff(f.silent) + " split " + std::to_string(f.splitMs) + " garbage " +
         onOff(f.garbage) + " pace " + onOff(f.paced) + " badvalue " + onOff(c.BadValues()) +
         " readonly " + onOff(c.ReadOnly());
}

CommandResult RunCommand(const std::string& line, ControllerModel& controller, LineFaults& faults) {
  std::istringstream words(line);
  std::string verb, arg, extra;
  words >> verb >> arg >> extra;
  // A blank line succeeds with an empty reply and no action, without even the status line.
  if (verb.empty()) return {};
  if (!extra.empty()) return Refused("too many words: " + line);

  // Each verb that reads arg below must be listed here, or its value is refused before its branch
  // is reached. An unknown verb followed by a value is also turned away by this check rather than
  // by the last branch.
  const bool needsArg = verb == "alarm" || verb == "alarm-once" || verb == "silence" ||
                        verb == "split" || verb == "garbage" || verb == "pace" ||
                        verb == "badvalue" || verb == "readonly" || verb == "weight" ||
                        verb == "dose" || verb == "residual" || verb == "limit" || verb == "next";
  if (needsArg && arg.empty()) return Refused(verb + " needs a value");
  if (!needsArg && !arg.empty()) return Refused(verb + " takes no value");

  int code = 0;
  double kg = 0.0;
  if (verb == "alarm" || verb == "alarm-once") {
    // Zero is accepted because it switches off: it lifts the standing alarm, or cancels a one-time
    // alarm not yet sent.
    if (!ParseInt(arg, 0, 11, code)) return Refused("alarm code is 0..11");
    if (verb == "alarm")
      controller.SetAlarm(code);
    else
      controller.SetAlarmOnce(code);
  } else if (verb == "silence" || verb == "garbage" || verb == "pace") {
    // The reference binds to the chosen fault flag itself, so ParseOnOff writes straight into the
    // caller's faults.
    bool& flag = verb == "silence"   ? faults.silent
                 : verb == "garbage" ? faults.garbage
                                     : faults.paced;
    if (!ParseOnOff(arg, flag)) return Refused(verb + " is on or off");
  } else if (verb == "badvalue" || verb == "readonly") {
    bool on = false;
    if (!ParseOnOff(arg, on)) return Refused(verb + " is on or off");
    if (verb == "badvalue") controller.SetBadValues(on);
    if (verb == "readonly") controller.SetReadOnly(on);
  } else if (verb == "split") {
    if (!ParseInt(arg, 0, 10000, faults.splitMs)) return Refused("split takes 0..10000 ms");
  } else if (verb == "clear") {
    // Assigning a fresh struct also resets any fault added to LineFaults later, while switches
    // held in the controller need a line each. Dose, weight, phase, sums and queued batches are
    // kept.
    faults = LineFaults{};
    controller.SetAlarm(0);
    controller.SetAlarmOnce(0);
    controller.SetBadValues(false);
    controller.SetReadOnly(false);
  } else if (verb == "start") {
    // The controller ignores a start while dosing or once the limit is reached. The command still
    // succeeds, and the phase in the status line shows what happened.
    controller.Start();
  } else if (verb == "stop") {
    controller.Stop();
  } else if (verb == "zero") {
    controller.Zero();
  } else if (verb == "zero-total") {
    controller.ZeroTotal();
  } else if (verb == "next") {
    if (!ParseNumber(arg, kg) || kg <= 0.0 || kg > 999.99)
      return Refused("next takes 0..999.99 kg");
    // Batches are used up one per completed settling, in the order given: "next 90" then "next
    // 110" shapes the next two batches, after which the dose applies again.
    controller.QueueBatchKg(kg);
  } else if (verb == "weight" || verb == "dose" || verb == "residual") {
    if (!ParseNumber(arg, kg) || kg > 999.99) return Refused(verb + " takes 0..999.99 kg");
    if (verb == "weight") controller.SetWeightKg(kg);
    // Written directly to the parameters, so it works even with readonly on, which blocks only
    // writes from the line. A new dose counts at the next Advance, even in the middle of a batch.
    if (verb == "dose") controller.params().doseKg = kg;
    if (verb == "residual") controller.params().residualKg = kg;
  } else if (verb == "limit") {
    // The upper bound is the largest number that fits the seven-character limit reply; 0 means no
    // limit.
    if (!ParseInt(arg, 0, 9999999, code)) return Refused("limit takes whole kg");
    controller.params().limitKg = code;
  } else if (verb == "unplug") {
    return {true, "unplugged", SimAction::Unplug};
  } else if (verb == "plug") {
    return {true, "plugged", SimAction::Plug};
  } else if (verb == "quit") {
    return {true, "bye", SimAction::Quit};
  } else if (verb == "help") {
    return {true, SimCommandHelp(), SimAction::None};
  } else if (verb != "status") {
    // The status verb passes this test and does nothing else, since the shared return below
    // already gives its answer.
    return Refused("unknown command: " + verb + " (try help)");
  }
  return {true, SimStatus(controller, faults), SimAction::None};
}

}  // namespace ormik::sim

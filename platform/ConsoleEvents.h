#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Clock.h"
#include "RoleVocabulary.h"
#include "ScaleVocabulary.h"

namespace ormik {

// What the console tells its observers (the journal, the trend, the plant network). The
// console only reports; an observer never changes what the console sends or shows.
enum class ConsoleEventKind : std::uint8_t {
  WeightRead,      // a weight reply decoded: value (kg), dosing (the state after it),
                   // decimals (the places after the comma in the reply's text, 0 for none)
  SumRead,         // a sum reply decoded: value (kg), decimals (as for WeightRead)
  TotalRead,       // a total reply decoded: value (t)
  ParamRead,       // a parameter reply decoded: param, text (as its panel shows it), number
  ReplyAccepted,   // any reply accepted and decoded that is not an alarm: a fault has ended
  AlarmRaised,     // the banner raised: code, text (empty for a code without one), cause
  CommandSent,     // command written; for Обнулить Итог, shownTotal is the total shown
                   // before it. A Стоп click is told once: when it goes out in place of a
                   // weight request, the command frame that follows it is not told again
  ParamWriteSent,  // param written: text is the field, before the value shown before;
                   // when the field's comma is known, decimals its places, value the number
                   // written and valueBefore the number shown before (none if unreadable)
  ClickRefused,  // the command (Обнулить, Обнулить Итог) or the param's write refused
                 // while dosing, or any of them for want of a role (roleNeeded)
  ValuesConfirmed,  // confirmed: every value served (weight, sum, total, the three
                    // parameters) has been read since the line was last lost, or no longer
};

enum class AlarmCause : std::uint8_t {
  None,
  Reply,         // the controller answered with an alarm reply
  Timeout,       // no reply within the time-out (code 8)
  WriteFailure,  // a request could not be written (code 9)
};

struct ConsoleEvent {
  ConsoleEventKind kind = ConsoleEventKind::ReplyAccepted;
  DateTime at = 0.0;  // the console's time of the latest tick
  // AlarmRaised: the alarm's code. Otherwise the console's own request code, for its tests:
  // observers read param and command.
  std::uint8_t code = 0;
  std::optional<Param> param;      // ParamRead, ParamWriteSent, ClickRefused of a write
  std::optional<Command> command;  // CommandSent, ClickRefused of a command
  // ParamRead: the parameter as a number (Остаток and Доза as decoded, Предел its panel's
  // text read), none when the controller's text is no number.
  std::optional<double> number;
  double value = 0.0;
  bool dosing = false;
  bool confirmed = false;  // ValuesConfirmed only
  AlarmCause cause = AlarmCause::None;
  std::string text;
  std::string before;
  // WeightRead, SumRead: the reply's places. ParamWriteSent: the field's, -1 while the
  // field's comma is not known.
  int decimals = -1;
  std::optional<double> valueBefore;
  // The total panel as shown before the command (CommandSent, code 13).
  std::string shownTotal;
  // ClickRefused for want of a role: the role the click needed; none when refused while
  // dosing.
  std::optional<Role> roleNeeded;
};

// Names what the request behind a command, a parameter's read or write or a refused click
// meant (param, command), from its code: the console does it for every event it tells.
inline void NameRequest(ConsoleEvent& event) {
  switch (event.kind) {
    case ConsoleEventKind::ParamRead:
    case ConsoleEventKind::ParamWriteSent:
    case ConsoleEventKind::CommandSent:
    case ConsoleEventKind::ClickRefused:
      event.param = ParamOfRequest(event.code);
      event.command = CommandOfRequest(event.code);
      break;
    default:
      break;
  }
}

class ConsoleEvents {
 public:
  virtual ~ConsoleEvents() = default;
  // Called on the console's thread, inside its handlers: must return at once.
  virtual void Report(const ConsoleEvent& event) = 0;
};

}  // namespace ormik

/*
 * Turns console events and port reports into what the operator's panel shows. Both kinds of input
 * go to the tracker and also update the panel's own flags about the link; Word() and alarmText()
 * are worked out from the two on request. Each update compares values from before and after to
 * tell whether the display may have changed.
 */
#include "OperatorPanelState.h"

#include "DecimalText.h"

namespace ormik {

bool OperatorPanelState::Apply(const ConsoleEvent& event) {
  // Taken before the tracker sees the event, since Word() and alarmText() read its state.
  const ScaleWord wordBefore = Word();
  const bool greyBefore = weightConfirmed_;
  const std::optional<int> placesBefore = weightPlaces_;
  const int dosePlacesBefore = dosePlaces_;
  const std::string alarmBefore = alarmText();
  const bool changed = tracker_.Apply(event) != StateChange::None;
  switch (event.kind) {
    case ConsoleEventKind::WeightRead:
      weightConfirmed_ = true;
      // A negative count leaves the last known places standing.
      if (event.decimals >= 0) weightPlaces_ = event.decimals;
      break;
    case ConsoleEventKind::ParamRead:
      if (event.param == Param::Dose && event.number) dosePlaces_ = PlacesAfterComma(event.text);
      break;
    case ConsoleEventKind::ReplyAccepted:
      // The weight stays unconfirmed: after a timeout, an accepted reply alone still leaves Word()
      // at NoLink until a WeightRead arrives.
      lineLost_ = false;
      alarmIsLink_ = false;
      break;
    case ConsoleEventKind::AlarmRaised:
      // The console's own alarms for the link: what the form shows turns unconfirmed.
      alarmIsLink_ = event.cause == AlarmCause::Timeout || event.cause == AlarmCause::WriteFailure;
      if (alarmIsLink_) {
        lineLost_ = true;
        weightConfirmed_ = false;
      }
      break;
    default:
      break;
  }
  return changed || Word() != wordBefore || weightConfirmed_ != greyBefore ||
         weightPlaces_ != placesBefore || dosePlaces_ != dosePlacesBefore ||
         alarmText() != alarmBefore;
}

bool OperatorPanelState::LinkChanged(bool up) {
  const ScaleWord before = Word();
  const bool confirmedBefore = weightConfirmed_;
  // A port that comes back restores only this flag; the weight has to be read anew.
  portUp_ = up;
  // A lost port loses the line: what the form shows is no longer the controller's.
  if (!up) weightConfirmed_ = false;
  tracker_.LinkChanged(up);
  return Word() != before || weightConfirmed_ != confirmedBefore;
}

ScaleWord OperatorPanelState::Word() const {
  // The first match wins: a lost link hides everything else, and a scale that is both in alarm and
  // dosing shows Alarm.
  if (!portUp_ || lineLost_ || !weightConfirmed_) return ScaleWord::NoLink;
  if (scale().alarm && !alarmIsLink_) return ScaleWord::Alarm;
  if (scale().dosing) return ScaleWord::Dosing;
  return ScaleWord::Idle;
}

std::string OperatorPanelState::alarmText() const {
  return scale().alarm ? scale().alarm->text : std::string();
}

}  // namespace ormik

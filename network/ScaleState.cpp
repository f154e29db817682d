/*
 * Folds console events one at a time into the current state and reports what sort of change each
 * made, which StateThrottle uses to choose between publishing at once and holding back. An event
 * that repeats known values reports None.
 */
#include "ScaleState.h"

#include "DecimalText.h"

namespace ormik {

namespace {

// Parameter codes of ParamRead.
constexpr std::uint8_t kResidual = 1;
constexpr std::uint8_t kLimit = 2;
constexpr std::uint8_t kDose = 3;

// A first value counts as a change even when it is 0, because an empty field differs from any
// number.
bool Set(std::optional<double>& field, double value) {
  if (field && *field == value) return false;
  field = value;
  return true;
}

}  // namespace

StateChange ScaleStateTracker::Apply(const ConsoleEvent& event) {
  bool other = false;
  bool weight = false;
  switch (event.kind) {
    case ConsoleEventKind::WeightRead:
      weight = Set(state_.weightKg, event.value);
      // Compared before it is overwritten. A weight that arrives with a dosing change is reported
      // as Other, so it is not held back.
      other = state_.dosing != event.dosing;
      state_.dosing = event.dosing;
      break;
    case ConsoleEventKind::SumRead:
      other = Set(state_.sumKg, event.value);
      break;
    case ConsoleEventKind::TotalRead:
      other = Set(state_.totalT, event.value);
      break;
    case ConsoleEventKind::ParamRead: {
      if (event.code == kResidual) other = Set(state_.residual, event.value);
      if (event.code == kDose) other = Set(state_.dose, event.value);
      if (event.code == kLimit) {
        // The limit comes from the event's text, not from its value as the other parameters do.
        const auto limit = ShownNumber(event.text);
        other = limit != state_.limit;
        state_.limit = limit;
      }
      break;
    }
    case ConsoleEventKind::ReplyAccepted:
      // An accepted reply ends the alarm; it is a change only if one was standing.
      other = state_.alarm.has_value();
      state_.alarm.reset();
      break;
    case ConsoleEventKind::AlarmRaised: {
      const ScaleState::Alarm alarm{event.code, event.text};
      other = !(state_.alarm == alarm);
      state_.alarm = alarm;
      break;
    }
    case ConsoleEventKind::ValuesConfirmed:
      other = state_.confirmed != event.confirmed;
      state_.confirmed = event.confirmed;
      break;
    default:
      break;
  }
  if (other) return StateChange::Other;
  return weight ? StateChange::WeightOnly : StateChange::None;
}

}  // namespace ormik

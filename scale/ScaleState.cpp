/*
 * Folds console events one at a time into a single ScaleState and tells the caller how much each
 * one changed. Apply picks the field from the event's kind, and the Set helper both stores and
 * compares, so a repeated reading reports no change.
 */
#include "ScaleState.h"

namespace ormik {

namespace {

bool Set(std::optional<double>& field, std::optional<double> value) {
  if (field == value) return false;
  field = value;
  return true;
}

// Apply dereferences the result, so each Param it can receive needs a case here.
std::optional<double>* ParamField(ScaleState& state, Param param) {
  switch (param) {
    case Param::Residual:
      return &state.residual;
    case Param::Limit:
      return &state.limit;
    case Param::Dose:
      return &state.dose;
  }
  return nullptr;
}

}  // namespace

StateChange ScaleStateTracker::Apply(const ConsoleEvent& event) {
  bool other = false;
  bool weight = false;
  switch (event.kind) {
    case ConsoleEventKind::WeightRead:
      weight = Set(state_.weightKg, event.value);
      // A change of dosing outranks the weight: when both change, Apply returns Other, not
      // WeightOnly.
      other = state_.dosing != event.dosing;
      state_.dosing = event.dosing;
      break;
    case ConsoleEventKind::SumRead:
      other = Set(state_.sumKg, event.value);
      break;
    case ConsoleEventKind::TotalRead:
      other = Set(state_.totalT, event.value);
      break;
    case ConsoleEventKind::ParamRead:
      if (event.param) other = Set(*ParamField(state_, *event.param), event.number);
      break;
    case ConsoleEventKind::ReplyAccepted:
      // Any accepted reply clears the standing alarm, and counts as a change only if there was
      // one.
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

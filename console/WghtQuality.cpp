#include <algorithm>
#include <utility>

#include "WghtMain.h"

namespace ormik {
namespace {

std::size_t IndexOf(ShownValue value) {
  return static_cast<std::size_t>(value);
}

// The values served to the plant (Modbus, MQTT); the auxiliary line is shown only.
constexpr ShownValue kServedValues[] = {ShownValue::Weight,   ShownValue::Sum,  ShownValue::Total,
                                        ShownValue::Residual, ShownValue::Dose, ShownValue::Limit};

}  // namespace

bool TFrmMainWght::Confirmed(ShownValue value) const {
  return confirmed_[IndexOf(value)];
}

bool TFrmMainWght::AllConfirmed() const {
  return std::all_of(std::begin(kServedValues), std::end(kServedValues),
                     [this](ShownValue value) { return Confirmed(value); });
}

DisplayElement& TFrmMainWght::ValuePanel(ShownValue value) {
  switch (value) {
    case ShownValue::Weight:
      return el_.WeightWPanel;
    case ShownValue::Sum:
      return el_.WeightSPanel;
    case ShownValue::Total:
      return el_.WeightSsPanel;
    case ShownValue::Residual:
      return el_.WghtParamMinPanel;
    case ShownValue::Dose:
      return el_.WghtParamDozaPanel;
    case ShownValue::Limit:
      return el_.WghtParamMaxPanel;
    case ShownValue::Inf:
      break;
  }
  return el_.InfPanel;
}

void TFrmMainWght::SetConfirmed(ShownValue value, bool confirmed) {
  bool& flag = confirmed_[IndexOf(value)];
  if (flag == confirmed) return;
  flag = confirmed;
  ValuePanel(value).SetConfirmed(confirmed);
  TellConfirmedChange();
}

// Observers hear of each change of "all confirmed", after the value event that made it.
void TFrmMainWght::TellConfirmedChange() {
  const bool all = AllConfirmed();
  if (all == allConfirmedTold_) return;
  allConfirmedTold_ = all;
  if (events_ == nullptr) return;
  ConsoleEvent event;
  event.kind = ConsoleEventKind::ValuesConfirmed;
  event.confirmed = all;
  event.dosing = DozaRun == 1;
  Tell(std::move(event));
}

// A parameter panel showing a value not read from the controller (the operator's entry as
// soon as it is shown, a value as its write goes out) waits for it to be read back. The line
// is not lost, so the plant is not told: what it was served is still the controller's.
void TFrmMainWght::MarkWritten(ShownValue value) {
  confirmed_[IndexOf(value)] = false;
  ValuePanel(value).SetConfirmed(false);
}

// A lost line: the device vanished or failed, another device was chosen, no reply came
// within the time-out, or a request could not be written. What the form shows may no
// longer be what the controller holds (it may have restarted meanwhile).
void TFrmMainWght::NoteLineLost() {
  lineLost_ = true;
  for (std::size_t i = 0; i < kShownValueCount; ++i) {
    SetConfirmed(static_cast<ShownValue>(i), false);
  }
}

// The first reply accepted after a lost line starts a read cycle from its first step
// once this reply is taken in, so that every value is read again: without it, a line lost
// while the weight was polled would go on polling only the weight, and the form would keep
// what the controller held before (it may have restarted). A header click's ReReadReq
// would not do: its cycle begins in the tick that sends a weight request, and that reply
// takes the cycle's first step, so Остаток would not be read. A reply that answers the
// first step of a read cycle needs nothing: that cycle reads every value anyway (a reply
// time-out restarts the cycle so).
void TFrmMainWght::NoteReplyAfterLoss(bool cycleReadsAll) {
  if (!lineLost_) return;
  lineLost_ = false;
  if (!cycleReadsAll) RestartReadCycleAfterThisReply(ReadMin);
}

}  // namespace ormik

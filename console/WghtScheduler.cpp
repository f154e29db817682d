#include <string>
#include <utility>

#include "DayTime.h"
#include "WghtMain.h"

namespace ormik {
namespace {

// The third byte of the request frame, by request code.
constexpr char kRequestLetters[] = "?MJNPFDKLIGHOBW";
constexpr const char* kFieldPadding = "     ";

bool IsParamWrite(std::uint8_t code) {
  return code >= WriteMin && code <= WriteMax;
}
bool IsCommand(std::uint8_t code) {
  return code >= CmdStop && code <= CmdZeroTotal;
}

}  // namespace

void TFrmMainWght::TimerTimer() {
  CurTime = clock_.Now();
  if (BeepReq == 1) {
    BeepReq = 0;
    SendLock = 0;
    WaitAnswer = 0;
    for (int i = 0; i < kBeepBurst; ++i) beeper_.Beep();
  }
  el_.StatusBar.SetPanelText(1, "   Время :" + TimeOfDayText(CurTime));
  ShowSilence();

  // The banner stays up while the fault stands: only a decoded reply takes it down.
  if (WaitAnswer == 1 && AnswerDeadline <= CurTime) {
    BeepReq = 1;
    RaiseAlarm(kAlarmReceive, AlarmCause::Timeout);
  }

  if (ReadCycleOn == 1) {
    // A send refused because a reply is still awaited leaves ReqCode naming the request
    // that reply answers, so that a late reply is decoded as what it is.
    if (SendLock == 0) ReqCode = CycleStep;
    InData();
    return;
  }

  if (InData() == 1 || ReReadReq == 1) {
    el_.WeightHeadPanel.SetBevels(Bevel::Raised);
    ReReadReq = 0;
    StartReadCycleAt(ReadMin);
    return;
  }

  if (IsParamWrite(ReqCode)) StartReadCycleAt(ReadMin);
  if (ReqCode >= WriteMin && ReqCode <= ReadWeight) TakeNextRequest();
}

void TFrmMainWght::LineReplaced() {
  SendLock = 0;
  WaitAnswer = 0;
  NoteLineLost();
}

void TFrmMainWght::LineLost() {
  LineReplaced();
}

// The read cycle's next request is `firstCode`.
void TFrmMainWght::StartReadCycleAt(std::uint8_t firstCode) {
  CycleStep = firstCode;
  ReadCycleOn = 1;
}

// After a weight request or a command: the pending command if there is one, else the
// weight request again.
void TFrmMainWght::TakeNextRequest() {
  if (PendCmd != 0) {
    ReqCode = PendCmd;
    if (IsParamWrite(PendCmd)) {
      ReReadReq = 1;
      TakenParamText = ParamText;
      TakenShownBefore = CommittedShownBefore;
    }
  } else {
    ReqCode = ReadWeight;
  }
}

std::uint8_t TFrmMainWght::InData() {
  if (ReqCode == 0 || ReqCode > ReadWeight || SendLock == 1) return 1;

  std::string frame = "T" + std::to_string(DevNum - 1);
  char letter = kRequestLetters[ReqCode];
  // Taken before the send changes the panels, for the journal's record of the command.
  const std::string shownTotal =
      ReqCode == CmdZeroTotal && events_ != nullptr ? el_.WeightSsPanel.Text() : std::string();

  if (!IsCommand(ReqCode)) WaitAnswer = 1;
  // A command leaves the slot only if it is still the one queued: a click that came after
  // this command was taken stays queued and goes out next.
  if ((IsParamWrite(ReqCode) || IsCommand(ReqCode)) && PendCmd == ReqCode) PendCmd = 0;
  switch (ReqCode) {
    case CmdStop:
      el_.WghtParamDesignedOutPanel.SetBevels(Bevel::Lowered);
      break;
    case CmdStart:
      el_.WghtParamDesignedInPanel.SetBevels(Bevel::Lowered);
      break;
    case CmdZero:
      el_.WghtParamDesignedCleanPanel.SetBevels(Bevel::Lowered);
      break;
    case CmdZeroTotal:
      el_.WghtParamDesignedCleanSsPanel.SetBevels(Bevel::Lowered);
      StartReadCycleAt(ReadTotal);
      break;
    case ReadWeight:
      if (StopReq == 1) {
        el_.WghtParamDesignedOutPanel.SetBevels(Bevel::Lowered);
        letter = kRequestLetters[CmdStop];
      }
      break;
    default:
      break;
  }
  frame += letter;

  if (WaitAnswer == 1) {
    AnswerDeadline = CurTime + AnswerTimeout;
    SendLock = 1;
  }

  portDriver_.OpenPort();
  if (!asked_) {
    asked_ = true;
    heardAt_ = CurTime;
  }
  bool written = SendFrame(frame);
  if (IsParamWrite(ReqCode)) written = SendFrame(TakenParamText + kFieldPadding) && written;
  // The diagnostic label ends every send naming the request; the field it held for a
  // moment in between was never seen, so it is not set.
  el_.LookLabel.SetCaption(std::to_string(ReqCode));
  // The panel shows the value written, which the controller confirms when it is read back.
  if (written && ReqCode == WriteMin) MarkWritten(ShownValue::Residual);
  if (written && ReqCode == WriteDoza) MarkWritten(ShownValue::Dose);
  if (written && ReqCode == WriteMax) MarkWritten(ShownValue::Limit);
  if (written) TellSent(letter, shownTotal);
  StopReq = 0;
  return 0;
}

bool TFrmMainWght::SendFrame(const std::string& frame) {
  if (portDriver_.SendBytes(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size())) {
    return true;
  }
  RaiseAlarm(kAlarmTransmit, AlarmCause::WriteFailure);
  return false;
}

// Commands and parameter writes that reached the line, for the journal; reads are not told.
void TFrmMainWght::TellSent(char letter, const std::string& shownTotal) {
  if (events_ == nullptr) return;
  ConsoleEvent event;
  if (IsParamWrite(ReqCode)) {
    stopToldInPlace_ = false;
    event.kind = ConsoleEventKind::ParamWriteSent;
    event.code = ReqCode;
    event.text = TakenParamText;
    event.before = TakenShownBefore;
    DescribeParamWrite(event);
  } else if (IsCommand(ReqCode) || letter == kRequestLetters[CmdStop]) {
    // A Стоп click goes out twice, in place of a weight request and then as its own
    // command: one operator action, told once.
    const bool inPlace = !IsCommand(ReqCode);
    const bool ownStopAfterInPlace = ReqCode == CmdStop && stopToldInPlace_;
    stopToldInPlace_ = inPlace;
    if (ownStopAfterInPlace) return;
    event.kind = ConsoleEventKind::CommandSent;
    event.code = IsCommand(ReqCode) ? ReqCode : std::uint8_t{CmdStop};
    event.shownTotal = shownTotal;
  } else {
    return;
  }
  Tell(std::move(event));
}

}  // namespace ormik

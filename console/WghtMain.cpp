#include "WghtMain.h"

#include "DateTimeText.h"

namespace ormik {

TFrmMainWght::TFrmMainWght(WghtElements& elements, SerialPort& portDriver, Clock& clock,
                           Beeper& beeper, ErrorReport& errorReport)
    : el_(elements),
      portDriver_(portDriver),
      clock_(clock),
      beeper_(beeper),
      errorReport_(errorReport) {
  portDriver_.SetOnReceiveData(
      [this](const std::uint8_t* data, std::int32_t size) { PortDriverReceiveData(data, size); });
  FormCreate();
}

TFrmMainWght::~TFrmMainWght() {
  portDriver_.SetOnReceiveData(nullptr);
  portDriver_.ClosePort();
}

void TFrmMainWght::FormCreate() {
  AnswerTimeout = SecondsSpan(5);
  AnswerDeadline = CurTime;
  PendCmd = 0;
  DevNum = 1;
  CycleStep = 1;
  ReReadReq = 0;
  CurTime = clock_.Now();
  ReadCycleOn = 1;
  SendLock = 0;
  BeepReq = 0;
  WaitAnswer = 0;
  InfOn = 1;
  el_.InfHeadPanel.SetBevels(Bevel::Lowered);
  el_.InfPanel.SetVisible(true);
  LastSum = 0.0;
}

int TFrmMainWght::FormClose() {
  // Nothing is waited for: an outstanding request is simply abandoned.
  portDriver_.ClosePort();
  return kCloseActionFree;
}

void TFrmMainWght::Tell(ConsoleEvent event) {
  if (events_ == nullptr) return;
  event.at = CurTime;
  events_->Report(event);
}

void TFrmMainWght::ReportConversionError(const std::exception& error) {
  errorReport_.ShowError(error.what());
}

}  // namespace ormik

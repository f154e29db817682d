#include <algorithm>
#include <utility>

#include "DecimalText.h"
#include "WghtMain.h"

namespace ormik {
namespace {

constexpr std::int32_t kShortReplySize = 7;
constexpr std::int32_t kLongReplySize = 10;
constexpr std::uint8_t kAlarmMark = 'A';

}  // namespace

void TFrmMainWght::PortDriverReceiveData(const std::uint8_t* dataPtr, std::int32_t dataSize) {
  try {
    IntakeReply(dataPtr, dataSize);
  } catch (const ConvertError& error) {
    // The rest of the intake is abandoned; polling goes on at the next tick.
    ReportConversionError(error);
  }
}

void TFrmMainWght::IntakeReply(const std::uint8_t* dataPtr, std::int32_t dataSize) {
  AnswerSize = dataSize;
  if (dataSize <= 0 || dataPtr == nullptr) return;
  // Any chunk, accepted or not, frees the line and pushes the deadline back.
  AnswerDeadline = CurTime + AnswerTimeout;
  SendLock = 0;
  if (Contrl() == 1) return;
  NoteHeard();

  WorkBuffer reply{};
  std::copy(dataPtr, dataPtr + dataSize, reply.begin());
  replyInHand_.assign(reinterpret_cast<const char*>(dataPtr), static_cast<std::size_t>(dataSize));

  if (reply[0] == kAlarmMark) {
    const auto code = static_cast<std::uint8_t>(reply[1] - '0');
    portDriver_.ClosePort();
    BeepReq = 1;
    RaiseAlarm(code, AlarmCause::Reply);
    return;
  }

  // A chunk that came while no reply was awaited (the reply to a command, or one after a
  // time-out dropped the wait) is shown, but it answers no step of the read cycle.
  const bool awaited = WaitAnswer == 1;
  const bool cycleReadsAll = awaited && ReadCycleOn == 1 && CycleStep == ReadMin;
  cycleRestartedByReply_ = false;
  ReciveDriver(reply);
  if (bannerUp_) AvarVisible(0);
  ReportDecoded();
  NoteReplyAfterLoss(cycleReadsAll);

  if (DozaRun == 1) {
    el_.WghtParamDesignedInPanel.SetBevels(Bevel::Raised);
    el_.WeightSPanel.SetColour(kColourAqua);
    el_.WeightWPanel.SetColour(kColourAqua);
  } else {
    el_.WghtParamDesignedOutPanel.SetBevels(Bevel::Raised);
    el_.WeightSPanel.SetColour(kColourWhite);
    el_.WeightWPanel.SetColour(kColourWhite);
  }
  ShowZeroingAvailability();
  WaitAnswer = 0;

  if (ReadCycleOn == 1 && (awaited || cycleRestartedByReply_)) AdvanceReadCycle();
}

void TFrmMainWght::AdvanceReadCycle() {
  ++CycleStep;
  if (CycleStep == ReadInf && InfOn == 0) CycleStep = ReadInf + 1;
  if (CycleStep > ReadInf) {
    ReqCode = ReadWeight;
    CycleStep = 1;
    ReadCycleOn = 0;
  }
}

// Called while a reply is decoded: the intake advances the cycle once the reply is taken
// in, and `nextCode` is the first request of the new cycle.
void TFrmMainWght::RestartReadCycleAfterThisReply(std::uint8_t nextCode) {
  CycleStep = static_cast<std::uint8_t>(nextCode - 1);
  ReadCycleOn = 1;
  cycleRestartedByReply_ = true;
}

std::uint8_t TFrmMainWght::Contrl() const {
  const bool longReply = ReqCode == ReadTotal || ReqCode == ReadSum || ReqCode == ReadInf;
  return AnswerSize == (longReply ? kLongReplySize : kShortReplySize) ? 0 : 1;
}

void TFrmMainWght::ReciveDriver(const WorkBuffer& reply) {
  switch (ReqCode) {
    case ReadMin:
    case ReadDoza: {
      const double value = StrToFloat(ConvrtStr(reply, 1));
      const std::string shown = " " + FormatFixed(value, 8, 3);
      (ReqCode == ReadMin ? el_.WghtParamMinPanel : el_.WghtParamDozaPanel).SetCaption(shown);
      TellValue(ConsoleEventKind::ParamRead, value, shown, -1, value);
      SetConfirmed(ReqCode == ReadMin ? ShownValue::Residual : ShownValue::Dose, true);
      break;
    }
    case ReadMax: {
      const std::string shown = ConvrtStr(reply, 1);
      el_.WghtParamMaxPanel.SetCaption(shown);
      TellValue(ConsoleEventKind::ParamRead, 0.0, shown, -1, ShownNumber(shown));
      SetConfirmed(ShownValue::Limit, true);
      break;
    }
    case ReadTotal: {
      el_.WghtParamDesignedCleanSsPanel.SetBevels(Bevel::Raised);
      const double tonnes = StrToInt(ConvrtStr(reply, 0)) / 1000.0;
      el_.WeightSsPanel.SetCaption(FormatFixed(tonnes, 10, 3) + "т");
      TellValue(ConsoleEventKind::TotalRead, tonnes, {});
      SetConfirmed(ShownValue::Total, true);
      break;
    }
    case ReadSum: {
      const std::string text = ConvrtStr(reply, 1);
      const double sum = StrToFloat(text);
      const double growth = sum - LastSum;
      if (growth >= kBatchGrowthKg) RestartReadCycleAfterThisReply(ReadDoza);
      LastSum = sum;
      el_.WeightSPanel.SetCaption(FormatFixed(sum, 8, 2) + "кГ");
      TellValue(ConsoleEventKind::SumRead, sum, {}, PlacesAfterComma(text));
      SetConfirmed(ShownValue::Sum, true);
      break;
    }
    case ReadInf: {
      std::string text;
      for (std::int32_t i = 0; i < AnswerSize; ++i) {
        text += Convrt16(reply[i] >> 4);
        text += Convrt16(reply[i] & 0x0F);
      }
      el_.InfPanel.SetCaption(text);
      SetConfirmed(ShownValue::Inf, true);
      break;
    }
    case ReadWeight: {
      el_.WghtParamDesignedCleanPanel.SetBevels(Bevel::Raised);
      // While dosing, the parameters and the total are read again after every weight.
      if (DozaRun == 1) RestartReadCycleAfterThisReply(ReadTotal);
      DecScale = 1;
      const std::string text = ConvrtStr(reply, 1);
      const double weight = StrToFloat(text);
      // The number of places after the comma; a text without one counts whole. The
      // parameter fields take their comma position from it.
      for (auto it = text.rbegin(); it != text.rend() && *it != ','; ++it) {
        if (*it != '-') DecScale *= 10;
      }
      el_.WeightWPanel.SetCaption(" " + FormatFixed(weight, 8, 3) + "кГ");
      TellValue(ConsoleEventKind::WeightRead, weight, {}, PlacesAfterComma(text));
      SetConfirmed(ShownValue::Weight, true);
      break;
    }
    default:
      break;
  }
}

void TFrmMainWght::TellValue(ConsoleEventKind kind, double value, const std::string& shown,
                             int decimals, std::optional<double> number) {
  if (events_ == nullptr) return;
  ConsoleEvent event;
  event.kind = kind;
  event.code = ReqCode;
  event.value = value;
  event.number = number;
  event.dosing = DozaRun == 1;
  event.text = shown;
  event.decimals = decimals;
  Tell(std::move(event));
}

void TFrmMainWght::ReportDecoded() {
  if (events_ == nullptr) return;
  ConsoleEvent event;
  event.kind = ConsoleEventKind::ReplyAccepted;
  event.code = ReqCode;
  event.dosing = DozaRun == 1;
  Tell(std::move(event));
}

}  // namespace ormik

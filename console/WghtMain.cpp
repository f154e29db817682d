#include "WghtMain.h"

#include "DayTime.h"

namespace ormik {
namespace {

// What a reply to the request carries, as the form names it; nullptr for no value.
const char* ValueName(std::uint8_t reqCode) {
  switch (reqCode) {
    case ReadMin:
    case ReadMax:
    case ReadDoza:
      return MeaningOf(*ParamOfRequest(reqCode)).name;
    case ReadTotal:
      return "Итог";
    case ReadSum:
      return "Сумма";
    case ReadInf:
      return "Вспомогательная информация";
    case ReadWeight:
      return "Текущий вес";
    default:
      return nullptr;
  }
}

}  // namespace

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
  // The form's start texts stand until the controller's replies replace them.
  confirmed_.fill(false);
  allConfirmedTold_ = false;
  for (std::size_t i = 0; i < kShownValueCount; ++i) {
    ValuePanel(static_cast<ShownValue>(i)).SetConfirmed(false);
  }
}

int TFrmMainWght::FormClose() {
  // Nothing is waited for: an outstanding request is simply abandoned.
  portDriver_.ClosePort();
  return kCloseActionFree;
}

void TFrmMainWght::Tell(ConsoleEvent event) {
  if (events_ == nullptr) return;
  event.at = CurTime;
  // Observers read what a request meant, not its code.
  NameRequest(event);
  events_->Report(event);
}

void TFrmMainWght::ReportConversionError(const std::exception& error) {
  errorReport_.ShowError(ConversionErrorText(error));
}

// Names the value, the reply it came in and what to do; the conversion's own words say
// what was wrong with the number.
std::string TFrmMainWght::ConversionErrorText(const std::exception& error) const {
  static constexpr char kLetters[] = "?MJNPFDKLIGHOBW";
  const char* name = ValueName(ReqCode);
  const bool named = name != nullptr;
  std::string reply;
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : replyInHand_) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      reply += c;
    } else {
      reply += "\\x";
      reply += kHex[byte >> 4];
      reply += kHex[byte & 0x0F];
    }
  }
  std::string text = "Значение ";
  text += named ? std::string("«") + name + "»" : std::string("контроллера");
  text += " не прочитано: ответ «" + reply + "»";
  if (ReqCode >= 1 && ReqCode <= ReadWeight) {
    text += " на запрос «T" + std::to_string(DevNum - 1) + kLetters[ReqCode] + "»";
  }
  text += " не читается как число (";
  text += error.what();
  text +=
      ").\nНа форме осталось прежнее значение, опрос продолжается. Если ошибка "
      "повторяется, проверьте настройку контроллера и линию связи.";
  return text;
}

}  // namespace ormik

#include <array>
#include <utility>

#include "AlarmCodes.h"
#include "WghtMain.h"

namespace ormik {
namespace {

// Banner texts by alarm code; codes without a row leave the banner's caption as it was.
constexpr std::array<const char*, 12> kAlarmTexts = {
    nullptr,
    "Не закрыта ВЫПУСКНАЯ заслонка.",
    "Не закрыта ВПУСКНАЯ заслонка",
    "Не открыта ВЫПУСКНАЯ заслонка",
    "Не открыта ВПУСКНАЯ заслонка",
    "Просып ВЫПУСКНАЯ заслонки",
    "Просып ВПУСКНАЯ заслонки",
    "Не закрыты ОБЕ заслонки",
    "ОШИБКА при ПРИЕМЕ",
    "ОШИБКА при ПЕРЕДАЧЕ",
    "ПЕРЕГРУЗКА",
    "ПОМЕХА",
};

}  // namespace

static_assert(kAlarmTexts.size() == static_cast<std::size_t>(kLastAlarmCode) + 1);

const char* AlarmCodeText(int code) {
  return code >= kFirstAlarmCode && code <= kLastAlarmCode
             ? kAlarmTexts[static_cast<std::size_t>(code)]
             : nullptr;
}

void TFrmMainWght::AvarVisible(std::uint8_t value) {
  bannerUp_ = value != 0;
  el_.AvarTrmnlLabel.SetVisible(value != 0);
  el_.WeightWPanel.SetVisible(value == 0);
  el_.WeightSPanel.SetVisible(value == 0);
}

void TFrmMainWght::AvarWarning(std::uint8_t code) {
  AvarVisible(1);
  BeepReq = 1;
  if (code >= 1 && code < kAlarmTexts.size()) el_.AvarTrmnlLabel.SetCaption(kAlarmTexts[code]);
}

void TFrmMainWght::RaiseAlarm(std::uint8_t code, AlarmCause cause) {
  AvarWarning(code);
  if (events_ != nullptr) {
    ConsoleEvent event;
    event.kind = ConsoleEventKind::AlarmRaised;
    event.code = code;
    event.cause = cause;
    if (code >= 1 && code < kAlarmTexts.size()) event.text = kAlarmTexts[code];
    Tell(std::move(event));
  }
  // No reply in time, or a request that could not be written: the line is lost.
  if (cause == AlarmCause::Timeout || cause == AlarmCause::WriteFailure) NoteLineLost();
}

}  // namespace ormik

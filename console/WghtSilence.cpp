#include <cmath>
#include <string>

#include "DayTime.h"
#include "WghtMain.h"

namespace ormik {
namespace {

// Normal polling hears the controller ten times a second: a whole second without a reply
// is worth telling.
constexpr int kSilenceShownFromS = 1;

}  // namespace

// A reply of the expected length came (a value or an alarm reply): the controller speaks.
void TFrmMainWght::NoteHeard() {
  heardAt_ = CurTime;
  asked_ = true;
  ShowSilence();
}

// At every tick: "Нет ответа N с" beside the link's state while the controller has not
// answered for a second or more, counted from the latest reply (from the first request
// before any reply). The text changes once a second, not at every tick.
void TFrmMainWght::ShowSilence() {
  if (!asked_) return;
  const double silentS = std::floor((CurTime - heardAt_) * 86400.0 + 1e-6);
  const int seconds = silentS < kSilenceShownFromS ? 0 : static_cast<int>(silentS);
  if (seconds == silenceShownS_) return;
  silenceShownS_ = seconds;
  el_.StatusBar.SetLinkNote(seconds == 0 ? std::string()
                                         : "Нет ответа " + std::to_string(seconds) + " с");
}

}  // namespace ormik

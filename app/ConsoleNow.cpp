/*
 * Copies the console's present state into a plain value, so later ticks don't alter what the
 * caller holds.
 */
#include "ConsoleNow.h"

#include "DayTime.h"
#include "DecimalText.h"
#include "ParamEntryText.h"

namespace ormik {

ConsoleNow ConsoleNowOf(const Console& console, WghtElements& form, bool portUp) {
  ConsoleNow now;
  now.linkUp = portUp && !console.LineLostSinceReply() && console.Confirmed(ShownValue::Weight);
  now.dosing = console.DozaRun == 1;
  now.doseDecimals = ParamFieldDecimals(console.DecScale, false);
  // Without confirmation the panel isn't parsed and doseRead stays empty, not zero.
  if (console.Confirmed(ShownValue::Dose))
    now.doseRead = ShownNumber(form.WghtParamDozaPanel.Text());
  now.ms = DayTimeMs(console.CurTime);
  return now;
}

}  // namespace ormik

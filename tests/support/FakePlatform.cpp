/*
 * Sets the fake window to its start-up state and builds the console on top of it. The FakeWindow
 * base and the fakes declared ahead of console are constructed first, so the console is handed
 * finished objects.
 */
#include "FakePlatform.h"

namespace ormik::fakes {

FakeWindow::FakeWindow()
    : elements{
#define ORMIK_FAKE_ELEMENT(kind, name) name,
          ORMIK_FORM_ELEMENTS(ORMIK_FAKE_ELEMENT)
#undef ORMIK_FAKE_ELEMENT
              statusBar} {
  // The window's start-up state.
  WeightWPanel.caption = "0.000";
  WeightSPanel.caption = "0.000";
  WeightSsPanel.caption = "000";
  AvarTrmnlLabel.caption = "АВАРИЯ";
  AvarTrmnlLabel.visible = false;
  InfPanel.caption = "00000000";
  InfPanel.visible = false;
  WghtParamMinPanel.caption = "1.50";
  WghtParamDozaPanel.caption = "10.00";
  WghtParamMaxPanel.caption = "500";
  WghtParamEdit.caption = "1";
  WghtParamEdit.visible = false;
  WghtParamEdit.top = 17;
  LookLabel.caption = "LookLabel";
  LookLabel.visible = false;
  statusBar.panels[1] = "   00:00:00";
}

ConsoleRig::ConsoleRig()
    : console(std::make_unique<TFrmMainWght>(elements, port, clock, beeper, errors)) {
  console->SetEvents(&events);
}

void ConsoleRig::Tick(int advanceMs) {
  // Time moves before the timer call, so a clock read within this tick already gives the new time.
  clock.ms += advanceMs;
  console->TimerTimer();
}

}  // namespace ormik::fakes

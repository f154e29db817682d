#include <utility>

#include "WghtMain.h"

namespace ormik {

// A click only queues the command; the scheduler sends it between two weight requests and
// the panel shows its progress: lowered when sent, raised again when a reply confirms it.
void TFrmMainWght::CommandPanelClick(DisplayElement& panel, std::uint8_t command,
                                     bool refusedWhileDosing) {
  panel.SetBevels(Bevel::Raised);
  if (refusedWhileDosing && DozaRun == 1) {
    TellRefused(panel, command);
    return;
  }
  PendCmd = command;
}

// The operator sees why nothing happened; the journal keeps the refusal.
void TFrmMainWght::TellRefused(DisplayElement& panel, std::uint8_t code) {
  panel.ShowPassingHint(kRefusedWhileDosingHint);
  if (events_ == nullptr) return;
  ConsoleEvent event;
  event.kind = ConsoleEventKind::ClickRefused;
  event.code = code;
  event.dosing = true;
  Tell(std::move(event));
}

void TFrmMainWght::WghtParamDesignedCleanPanelClick() {
  CommandPanelClick(el_.WghtParamDesignedCleanPanel, CmdZero, true);
}

void TFrmMainWght::WghtParamDesignedCleanSsPanelClick() {
  CommandPanelClick(el_.WghtParamDesignedCleanSsPanel, CmdZeroTotal, true);
}

void TFrmMainWght::WghtParamDesignedInPanelClick() {
  CommandPanelClick(el_.WghtParamDesignedInPanel, CmdStart, false);
}

void TFrmMainWght::WghtParamDesignedOutPanelClick() {
  CommandPanelClick(el_.WghtParamDesignedOutPanel, CmdStop, false);
  StopReq = 1;
}

void TFrmMainWght::WeightHeadPanelClick() {
  el_.WeightHeadPanel.SetBevels(Bevel::Lowered);
  ReReadReq = 1;
}

void TFrmMainWght::InfHeadPanelClick() {
  InfOn = InfOn == 1 ? 0 : 1;
  el_.InfPanel.SetVisible(InfOn == 1);
  el_.InfHeadPanel.SetBevels(InfOn == 1 ? Bevel::Lowered : Bevel::Raised);
}

}  // namespace ormik

#include <utility>

#include "CommandQuestions.h"
#include "WghtMain.h"

namespace ormik {

// A click only queues the command; the scheduler sends it between two weight requests and
// the panel shows its progress: lowered when sent, raised again when a reply confirms it.
// False when the click was refused.
bool TFrmMainWght::CommandPanelClick(DisplayElement& panel, std::uint8_t command,
                                     bool refusedWhileDosing) {
  panel.SetBevels(Bevel::Raised);
  if (RefusedForRole(panel, command)) return false;
  if (refusedWhileDosing && DozaRun == 1) {
    TellRefused(panel, command);
    return false;
  }
  PendCmd = command;
  return true;
}

void TFrmMainWght::SetPermission(const ActionPermission* permission) {
  permission_ = permission;
  // Start and Stop, and the parameters' names, which open their entries.
  el_.WghtParamDesignedInPanel.SetLooksAvailable(!MissingRole(CmdStart));
  el_.WghtParamDesignedOutPanel.SetLooksAvailable(!MissingRole(CmdStop));
  for (std::uint8_t param = 1; param <= 3; ++param) {
    ParamNamePanel(param)->SetLooksAvailable(
        !MissingRole(static_cast<std::uint8_t>(WriteMin + param - 1)));
  }
  ShowZeroingAvailability();
}

std::optional<Role> TFrmMainWght::MissingRole(std::uint8_t code) const {
  if (permission_ == nullptr) return std::nullopt;
  if (const std::optional<Command> command = CommandOfRequest(code)) {
    return permission_->MissingFor(*command);
  }
  if (const std::optional<Param> param = ParamOfRequest(code)) {
    return permission_->MissingForWrite(*param);
  }
  return std::nullopt;
}

// Refused before anything is queued or asked: nothing of it can reach the line.
bool TFrmMainWght::RefusedForRole(DisplayElement& panel, std::uint8_t code) {
  const std::optional<Role> missing = MissingRole(code);
  if (!missing) return false;
  panel.ShowPassingHint(RoleRefusalText(*missing));
  if (events_ != nullptr) {
    ConsoleEvent event;
    event.kind = ConsoleEventKind::ClickRefused;
    event.code = code;
    event.dosing = DozaRun == 1;
    event.roleNeeded = missing;
    Tell(std::move(event));
  }
  return true;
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

// Zeroing destroys a count, so the operator confirms it first, seeing the count. A Нет
// queues nothing and leaves no trace: no command was given.
void TFrmMainWght::ZeroingPanelClick(DisplayElement& panel, std::uint8_t command,
                                     const std::string& question) {
  panel.SetBevels(Bevel::Raised);
  if (RefusedForRole(panel, command)) return;
  if (DozaRun == 1) {
    TellRefused(panel, command);
    return;
  }
  if (confirmation_ != nullptr && !confirmation_->Confirm(question)) return;
  // The poll went on while the question was open: dosing may have begun meanwhile.
  CommandPanelClick(panel, command, true);
}

void TFrmMainWght::WghtParamDesignedCleanPanelClick() {
  ZeroingPanelClick(el_.WghtParamDesignedCleanPanel, CmdZero,
                    ZeroWeightQuestion(el_.WeightWPanel.Text()));
}

void TFrmMainWght::WghtParamDesignedCleanSsPanelClick() {
  ZeroingPanelClick(el_.WghtParamDesignedCleanSsPanel, CmdZeroTotal,
                    ZeroTotalQuestion(el_.WeightSsPanel.Text()));
}

// The zeroing panels look unavailable while dosing, when their clicks are refused, and to
// whoever lacks their role.
void TFrmMainWght::ShowZeroingAvailability() {
  el_.WghtParamDesignedCleanPanel.SetLooksAvailable(DozaRun == 0 && !MissingRole(CmdZero));
  el_.WghtParamDesignedCleanSsPanel.SetLooksAvailable(DozaRun == 0 && !MissingRole(CmdZeroTotal));
}

void TFrmMainWght::WghtParamDesignedInPanelClick() {
  CommandPanelClick(el_.WghtParamDesignedInPanel, CmdStart, false);
}

void TFrmMainWght::WghtParamDesignedOutPanelClick() {
  if (CommandPanelClick(el_.WghtParamDesignedOutPanel, CmdStop, false)) StopReq = 1;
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

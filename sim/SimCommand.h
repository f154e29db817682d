#pragma once

#include <string>

#include "ControllerModel.h"
#include "LineFaults.h"

namespace ormik::sim {

// What the simulator's shell has to do after a command besides what the command did to
// the controller and the line.
enum class SimAction { None, Unplug, Plug, Quit };

struct CommandResult {
  bool ok = true;
  std::string reply;  // a line for the user: the new state, or why the command was refused
  SimAction action = SimAction::None;
};

// Runs one command of the simulator's command language (see SimCommandHelp) on the
// controller and the line faults.
CommandResult RunCommand(const std::string& line, ControllerModel& controller, LineFaults& faults);

std::string SimCommandHelp();
// One line with the controller's and the line's state.
std::string SimStatus(const ControllerModel& controller, const LineFaults& faults);

}  // namespace ormik::sim

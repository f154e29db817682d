#pragma once

#include <string>
#include <vector>

#include "ControllerModel.h"

namespace ormik::sim {

struct SimOptions {
  std::string linkPath;  // pseudo-terminal mode: symlink to the terminal's device here
  std::string device;    // device mode: a real serial port
  ControllerModel::Settings settings;
  ControllerModel::Params params;
  std::vector<std::string> commands;  // run at start, as if typed
  bool verbose = false;
};

struct SimOptionsResult {
  enum class Outcome { Run, Help, Error } outcome = Outcome::Run;
  SimOptions options;
  std::string message;  // the error for Error
};

SimOptionsResult ParseSimOptions(const std::vector<std::string>& args);
std::string SimUsage();

}  // namespace ormik::sim

#pragma once

#include <string>

#include "RootFile.h"

namespace ormik {

// Where the roles' groups are named. Fixed: no option, setting or environment variable
// names another file, so none can widen a role.
inline constexpr char kRolesFilePath[] = "/etc/ormik/roles.conf";

// The groups whose members hold Мастер and Администратор.
struct RolesConfig {
  std::string mastersGroup = "ormik-masters";
  std::string adminsGroup = "ormik-admins";
};

struct RolesFileVerdict {
  enum class State {
    Missing,  // no file: roles are not set up, every user holds every role
    Refused,  // a file not to be trusted or not understood: Оператор only
    Taken,
  };
  State state = State::Missing;
  std::string reason;  // Refused: why, in Russian
  RolesConfig config;  // Taken
};

// The file counts only when root owns it and its folder and nobody else may write either
// (RootFileDoubt: anyone who could would grant themselves a role). Its lines are
// "masters = GROUP", "admins = GROUP", comments ("#") and blank lines; a key left out keeps
// its default. Any other line refuses the whole file: a file misread must never widen a role.
RolesFileVerdict JudgeRolesFile(const RootFileFacts& facts);

// The file's lines read, without the checks of owner and mode; false with `error` (the
// line's number and what is wrong) for a line that is not understood.
bool ParseRolesConfig(const std::string& text, RolesConfig& config, std::string& error);

}  // namespace ormik

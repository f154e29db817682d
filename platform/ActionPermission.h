#pragma once

#include <optional>

#include "RoleVocabulary.h"
#include "ScaleVocabulary.h"

namespace ormik {

// Who may do what at the console, asked before an operator's command is queued or a
// parameter's entry is opened. A refused click sends nothing: the clicked panel says which
// role it needs and the refusal is told to the console's observers.
class ActionPermission {
 public:
  virtual ~ActionPermission() = default;
  // The role the person at the console lacks for the command; none when it is allowed.
  virtual std::optional<Role> MissingFor(Command command) const = 0;
  // The same for writing the parameter.
  virtual std::optional<Role> MissingForWrite(Param param) const = 0;
};

}  // namespace ormik

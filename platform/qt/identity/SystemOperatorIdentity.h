#pragma once

#include "OperatorIdentity.h"

namespace ormik {

// The login of the user the process runs as (the passwd entry, so that it does not depend on
// what the environment says), the full name from its comment field, and the host's name.
class SystemOperatorIdentity : public OperatorIdentitySource {
 public:
  OperatorIdentity Current() const override;
};

}  // namespace ormik

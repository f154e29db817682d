#pragma once

#include <string>

namespace ormik {

// Who sits at the console: the desktop session's login is the identity; the console keeps no
// passwords of its own.
struct OperatorIdentity {
  std::string login;
  std::string fullName;  // empty when the system has none
  std::string host;
};

class OperatorIdentitySource {
 public:
  virtual ~OperatorIdentitySource() = default;
  virtual OperatorIdentity Current() const = 0;
};

}  // namespace ormik

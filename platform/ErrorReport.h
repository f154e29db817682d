#pragma once

#include <string>

namespace ormik {

// Shows the operator an error that abandoned an event handler (a value that would not
// convert). Must return at once: polling goes on while the report is on screen.
class ErrorReport {
 public:
  virtual ~ErrorReport() = default;
  virtual void ShowError(const std::string& message) = 0;
};

}  // namespace ormik

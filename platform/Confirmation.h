#pragma once

#include <string>

namespace ormik {

// Asks the operator a question that a destructive command needs answered first. The answer
// is Да (true) or Нет (false); Enter answers Да and Esc Нет. The platform may run its event
// loop while the question is open, so the poll goes on behind it.
class Confirmation {
 public:
  virtual ~Confirmation() = default;
  virtual bool Confirm(const std::string& question) = 0;
};

}  // namespace ormik

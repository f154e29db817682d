#pragma once

#include "JournalRecord.h"

namespace ormik {

// Where new records go. Must return at once: it is called inside the console's handlers.
class JournalSink {
 public:
  virtual ~JournalSink() = default;
  virtual void Append(JournalRecord record) = 0;
};

}  // namespace ormik

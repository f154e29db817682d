#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "WallClock.h"

namespace ormik {

// A record as the journal's file holds it: its number, time, kind, the fields' JSON text
// byte for byte and its link in the hash chain (nothing for a record from before the
// chain). A copy made of these (the plant database) keeps the chain checkable.
struct RecordAsStored {
  std::int64_t seq = 0;
  WallTime at;
  std::string kind;
  std::string fields;
  std::optional<std::string> hash;
};

}  // namespace ormik

#pragma once

#include <string>
#include <vector>

#include "JournalRecord.h"

namespace ormik {

// A record's fields as one JSON object, keys in the record's order. Numbers are written
// the same in every locale (shortest text that reads back to the same double); a number
// that is not finite becomes null, which JSON has no other way to say.
std::string FieldsToJson(const std::vector<JournalField>& fields);

}  // namespace ormik

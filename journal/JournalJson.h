#pragma once

#include <string>
#include <vector>

#include "JournalRecord.h"

namespace ormik {

// A record's fields as one JSON object, keys in the record's order. Numbers are written
// the same in every locale (shortest text that reads back to the same double); a number
// that is not finite becomes null, which JSON has no other way to say.
std::string FieldsToJson(const std::vector<JournalField>& fields);

// Reads back what FieldsToJson wrote (any flat JSON object of null, true/false, numbers and
// texts), keys in their order: a number with a fraction or an exponent is a real number,
// one without a whole number. False, with `fields` left empty, on anything else.
bool FieldsFromJson(const std::string& json, std::vector<JournalField>& fields);

}  // namespace ormik

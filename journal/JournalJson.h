#pragma once

#include <cstddef>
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

// An array of flat objects inside an object: a recipe's components.
struct JsonObjectList {
  std::string key;
  std::vector<std::vector<JournalField>> items;
};

// As FieldsFromJson, where a value may also be an array of flat objects (one level deep, at
// most `maxItems` objects in all): those go to `lists`, in their order, the flat values to
// `fields`. False, with both left empty, on anything else or on more items.
bool ObjectFromJson(const std::string& json, std::vector<JournalField>& fields,
                    std::vector<JsonObjectList>& lists, std::size_t maxItems);
// An array of flat objects, each as FieldsToJson writes it.
std::string ListToJson(const std::vector<std::vector<JournalField>>& items);

}  // namespace ormik

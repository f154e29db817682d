#include "JournalRecord.h"

namespace ormik {

const JournalValue* JournalRecord::Find(const std::string& key) const {
  for (const JournalField& field : fields) {
    if (field.key == key) return &field.value;
  }
  return nullptr;
}

}  // namespace ormik

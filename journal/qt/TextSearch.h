#pragma once

#include <QString>
#include <string>

#include "JournalRecord.h"

namespace ormik {

// Finds a typed text in what a record says (SearchedText), case aside in any script:
// SQLite's LIKE folds only Latin letters, and the journal's texts are Russian, so the
// search is done here, on the records as they are read.
class TextSearch {
 public:
  explicit TextSearch(const std::string& text);

  bool empty() const { return folded_.isEmpty(); }
  // True for every record when empty.
  bool Matches(const JournalRecord& record) const;

 private:
  QString folded_;
};

}  // namespace ormik

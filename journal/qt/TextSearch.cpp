#include "TextSearch.h"

#include "RecordText.h"

namespace ormik {

namespace {

// "Ё" and "ё" read as "е": people type either.
QString Folded(const QString& text) {
  QString folded = text.toCaseFolded();
  folded.replace(QChar(0x0451), QChar(0x0435));
  return folded;
}

}  // namespace

TextSearch::TextSearch(const std::string& text)
    : folded_(Folded(QString::fromStdString(text).simplified())) {}

bool TextSearch::Matches(const JournalRecord& record) const {
  if (folded_.isEmpty()) return true;
  return Folded(QString::fromStdString(SearchedText(record))).contains(folded_);
}

}  // namespace ormik

#pragma once
// What the view tests do to a journal and read from a tab: records appended as the writer
// would store them, and a cell's text as the tab shows it.

#include <QString>
#include <vector>

#include "JournalModel.h"
#include "JournalStore.h"

namespace ormik::test {

inline bool Append(const QString& path, std::vector<JournalRecord> records) {
  JournalStore store(path, QStringLiteral("append"));
  if (!store.Open().ok) return false;
  JournalFault fault;
  const bool ok = store.Append(records, fault);
  store.Close();
  return ok;
}

inline QString Cell(const JournalModel& m, int row, int column) {
  return m.data(m.index(row, column), Qt::DisplayRole).toString();
}

}  // namespace ormik::test

#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <set>
#include <string>
#include <vector>

#include "FolderFiles.h"
#include "OrderInbox.h"

namespace ormik {


struct WaitingOrder {
  QString file;  // its name in the inbox
  ProductionOrder order;
};

// One look at an orders folder, run off the GUI thread: new inbox files taken or moved to
// rejected/ with NAME.error.txt; what waits, and the ids already done.
struct OrderFolderLook {
  // In: what the folder's owner knew before the look.
  QString dir;
  // Inbox files decided for, as they were then: one replaced under the same name is decided
  // for again.
  QHash<QString, FileStamp> decided;
  std::vector<WaitingOrder> waiting;   // the orders taken before, still waiting
  std::set<std::string> knownIds;      // ids running or done, not to be taken again
  bool listDone = false;               // read done/ for its ids (the first look)
  QSet<QString> leaveAlone;  // files of orders running or awaiting results: not read, not moved

  // Out.
  std::set<std::string> doneIds;                      // when listDone: the ids in done/
  std::vector<std::pair<QString, QString>> rejected;  // file, reason
  QStringList problems;                               // what the folder could not do, in Russian
};

// The look itself: plain file work, bounded (so many files, so many bytes each).
void LookAtOrderFolder(OrderFolderLook& look);

// The folder's parts.
QString InboxDir(const QString& dir);
QString DoneDir(const QString& dir);
QString RejectedDir(const QString& dir);

}  // namespace ormik

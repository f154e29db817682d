#include "OrderFolderLook.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "FolderFiles.h"
#include "OrderFile.h"

namespace ormik {

namespace {

// ".json" entries one look visits in the inbox (other names are passed over as the folder is
// read): a flood cannot hold a look; what is beyond waits until the files before it have
// been taken or moved out.
constexpr int kMaxListed = 4096;
// Result files whose ids the first look reads from done/.
constexpr int kMaxDoneListed = 100000;

}  // namespace

QString InboxDir(const QString& dir) {
  return QDir(dir).filePath(QStringLiteral("inbox"));
}
QString DoneDir(const QString& dir) {
  return QDir(dir).filePath(QStringLiteral("done"));
}
QString RejectedDir(const QString& dir) {
  return QDir(dir).filePath(QStringLiteral("rejected"));
}

void LookAtOrderFolder(OrderFolderLook& look) {
  for (const QString& part : {InboxDir(look.dir), DoneDir(look.dir), RejectedDir(look.dir)}) {
    if (!QDir().mkpath(part)) {
      look.problems << QStringLiteral("Заказы: не создаётся папка %1").arg(part);
      return;
    }
  }
  if (look.listDone) {
    QDirIterator done(DoneDir(look.dir), {QStringLiteral("*.json")}, QDir::Files);
    for (int n = 0; done.hasNext() && n < kMaxDoneListed; ++n) {
      look.doneIds.insert(QFileInfo(done.next()).completeBaseName().toStdString());
    }
  }
  std::set<std::string> known = look.knownIds;
  known.insert(look.doneIds.begin(), look.doneIds.end());

  // The listing, bounded; files changed since they were decided for are decided again.
  QHash<QString, FileStamp> present;
  std::vector<InboxEntry> listing;
  QDirIterator inbox(InboxDir(look.dir), {QStringLiteral("*.json")}, QDir::Files | QDir::Hidden);
  for (int visited = 0; inbox.hasNext() && visited < kMaxListed; ++visited) {
    inbox.next();
    const QFileInfo info = inbox.fileInfo();
    // Only plain files: a link could point anywhere, and a pipe would never end its read.
    if (info.isSymLink() || !info.isFile()) continue;
    if (!IsReadyOrderName(info.fileName().toStdString())) continue;
    if (look.leaveAlone.contains(info.fileName())) continue;
    present.insert(info.fileName(), {info.size(), info.lastModified()});
    listing.push_back({info.fileName().toStdString(), info.size()});
  }
  std::set<std::string> decided;
  std::vector<WaitingOrder> waiting;
  for (WaitingOrder& order : look.waiting) {
    const auto now = present.constFind(order.file);
    if (now != present.constEnd() && look.decided.value(order.file) == *now) {
      decided.insert(order.file.toStdString());
      known.insert(order.order.id);
      waiting.push_back(std::move(order));
    }
  }
  for (auto it = look.decided.begin(); it != look.decided.end();) {
    const auto now = present.constFind(it.key());
    if (now == present.constEnd() || !(*now == it.value())) {
      it = look.decided.erase(it);
    } else {
      decided.insert(it.key().toStdString());
      ++it;
    }
  }

  const QDir inboxDir(InboxDir(look.dir));
  const std::vector<InboxDecision> decisions =
      LookAtInbox(listing, decided, known, [&inboxDir](const std::string& name) {
        return ReadBounded(inboxDir.filePath(QString::fromStdString(name)), kMaxOrderFileBytes);
      });
  for (const InboxDecision& decision : decisions) {
    const QString name = QString::fromStdString(decision.name);
    if (decision.order) {
      look.decided.insert(name, present.value(name));
      waiting.push_back({name, *decision.order});
      continue;
    }
    const QString reason = QString::fromStdString(decision.rejection);
    QString problem;
    if (MoveAside(InboxDir(look.dir), RejectedDir(look.dir), name, reason, problem)) {
      look.rejected.push_back({name, reason});
    } else {
      look.decided.insert(name, present.value(name));  // not tried again until it changes
      look.problems << QStringLiteral("Заказы: ") + problem;
    }
  }
  look.waiting = std::move(waiting);
}

}  // namespace ormik

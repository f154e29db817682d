/*
 * Each look is a round trip: Look() copies the owner's state into a shared result, a pool thread
 * writes the pending results and then scans the inbox, and Looked() merges the outcome back on the
 * application's thread. The worker uses only that copy, so the members need no lock. What Finish()
 * asks for during a look stays in finishing_ behind the entries already taken. Looked() has to
 * reach LookDone(), or no later look would begin.
 */
#include "OrderFolder.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include "FolderFiles.h"
#include "LongWorkPool.h"

namespace ormik {

// Held by the worker and then by the queued call; the worker no longer touches it once that call
// is posted.
struct OrderFolder::LookResult {
  OrderFolderLook look;
  std::vector<Finishing> finishing;  // in: to write; out: what is still to write
  std::size_t finishingTaken = 0;    // how many of the owner's list the look took
  QStringList finished;              // ids
};

// The base is initialised before dir_, so InboxDir() reads dir before it is moved from.
OrderFolder::OrderFolder(QString dir, QObject* parent)
    : WatchedFolder(InboxDir(dir), parent), dir_(std::move(dir)) {}

OrderFolder::~OrderFolder() = default;

void OrderFolder::Keep(const std::string& id, const QString& file) {
  // While this entry stands, Look() passes the id as known and the file as one to leave alone.
  kept_[id] = file;
  // No longer waiting from now on, not from the next look on.
  const auto kept = std::remove_if(waiting_.begin(), waiting_.end(),
                                   [&](const WaitingOrder& w) { return w.file == file; });
  if (kept == waiting_.end()) return;
  waiting_.erase(kept, waiting_.end());
  emit waitingChanged();
}

void OrderFolder::Finish(const QString& file, const std::string& id, const QByteArray& json,
                         const QByteArray& csv) {
  // The id counts as done before anything is written, so it stays known after Looked() drops it
  // from kept_.
  doneIds_.insert(id);
  finishing_.push_back({file, id, json, csv});
  LookNow();
}

void OrderFolder::Look() {
  auto result = std::make_shared<LookResult>();
  result->look.dir = dir_;
  result->look.decided = decided_;
  result->look.waiting = waiting_;
  result->look.knownIds = doneIds_;
  for (const auto& [id, file] : kept_) {
    result->look.knownIds.insert(id);
    result->look.leaveAlone.insert(file);
  }
  result->look.listDone = !doneListed_;
  result->finishing = finishing_;
  // Finish() only appends, so this count divides the entries this look took from those added while
  // it runs.
  result->finishingTaken = finishing_.size();
  QPointer<OrderFolder> self(this);
  (void)QtConcurrent::run(&LongWorkPool(), [result, self] {
    std::vector<Finishing> left;
    for (Finishing& done : result->finishing) {
      const QDir doneDir(DoneDir(result->look.dir));
      // Set beforehand for a failed mkpath; WriteWhole replaces it when one of the writes fails.
      QString problem = QStringLiteral("не создаётся папка %1").arg(doneDir.path());
      const QString base = QString::fromStdString(done.id);
      // The inbox file goes only after both results are written. If the CSV fails, the entry is
      // kept whole and the next look writes the JSON again over the first.
      if (QDir().mkpath(doneDir.path()) &&
          WriteWhole(doneDir.filePath(base + ".json"), done.json, problem) &&
          WriteWhole(doneDir.filePath(base + ".csv"), done.csv, problem)) {
        QFile::remove(QDir(InboxDir(result->look.dir)).filePath(done.file));
        result->finished << base;
      } else {
        result->look.problems << QStringLiteral("Заказы: ") + problem;
        left.push_back(std::move(done));
      }
    }
    result->finishing = std::move(left);
    LookAtOrderFolder(result->look);
    // Posted to the application object, which outlives a folder destroyed during the look; self is
    // therefore tested inside the call, on the thread where it runs.
    QMetaObject::invokeMethod(
        qApp,
        [result, self] {
          if (self) self->Looked(result);
        },
        Qt::QueuedConnection);
  });
}

void OrderFolder::Looked(const std::shared_ptr<LookResult>& result) {
  OrderFolderLook& seen = result->look;
  if (seen.listDone) {
    doneListed_ = true;
    doneIds_.insert(seen.doneIds.begin(), seen.doneIds.end());
  }
  decided_ = seen.decided;
  // What could not be written is tried again; what was asked for during the look comes next.
  std::vector<Finishing> still = std::move(result->finishing);
  // With two entries taken, one of them failed and one added meanwhile, the new list holds the
  // failed one and then the added one.
  for (std::size_t i = result->finishingTaken; i < finishing_.size(); ++i) {
    still.push_back(finishing_[i]);
  }
  finishing_ = std::move(still);
  bool changed = seen.waiting.size() != waiting_.size();
  // Equal sizes are established first, so the index is valid in both lists.
  for (std::size_t i = 0; !changed && i < waiting_.size(); ++i) {
    changed = seen.waiting[i].file != waiting_[i].file;
  }
  waiting_ = std::move(seen.waiting);
  for (const auto& [file, reason] : seen.rejected) emit rejected(file, reason);
  for (const QString& id : result->finished) {
    // Erased before the signal, so a slot that runs at once finds the order no longer kept.
    kept_.erase(id.toStdString());
    emit finished(id);
  }
  if (changed) emit waitingChanged();
  seen.problems.removeDuplicates();  // a done/ not made is found by the write and the look
  const QString problem = seen.problems.join(QLatin1Char('\n'));
  if (problem != problem_) {
    problem_ = problem;
    emit problemChanged(problem_);
  }
  // Comes last because it may call Look() at once, which copies the state merged above.
  LookDone();
}

}  // namespace ormik

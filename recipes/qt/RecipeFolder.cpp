/*
 * Keeps the recipes of a folder in memory and does the file work in a thread pool, so that a slow
 * disk does not hold the window. A look works on a copy of the known recipes; its result returns
 * to the application's thread, where the members change and the signals go out. Saving and
 * deleting share one path: the pool job reads the old recipe, changes the file and queues the
 * outcome, which updates the map, starts a new look and calls the caller back. Files that are not
 * whole recipes are moved aside with a reason.
 */
#include "RecipeFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <set>

#include "FolderFiles.h"
#include "LongWorkPool.h"
#include "OrderInbox.h"
#include "RecipeFile.h"

namespace ormik {

// Carries one look between threads: the pool job fills it, and only then does the queued call read
// it.
struct RecipeFolder::LookResult {
  RecipeFolderLook look;
};

namespace {

// ".json" entries one look visits, whatever they are.
constexpr int kMaxRecipeEntriesVisited = 4096;

// Lies inside the folder itself; the look's iterator does not enter subfolders, so files set aside
// are not met again.
QString RejectedDirOf(const QString& dir) {
  return QDir(dir).filePath(QStringLiteral("rejected"));
}

// The recipe in `path` now, none when there is no such file or it is not a whole recipe.
std::optional<OrderRecipe> ReadRecipeAt(const QString& path) {
  // Keeps a folder or a pipe of this name from being opened.
  if (!QFileInfo(path).isFile()) return std::nullopt;
  const std::optional<std::string> text = ReadBounded(path, kMaxRecipeFileBytes);
  if (!text) return std::nullopt;
  return ReadRecipeFile(*text, QFileInfo(path).fileName().toStdString()).recipe;
}

}  // namespace

void LookAtRecipeFolder(RecipeFolderLook& look) {
  if (!QDir().mkpath(look.dir)) {
    look.problems << QStringLiteral("Рецепты: не создаётся папка %1").arg(look.dir);
    // The known recipes are left as they were, so a folder out of reach does not empty the list.
    return;
  }
  // Built from nothing on each look: a recipe whose file has gone is dropped by not being carried
  // over.
  std::map<std::string, KnownRecipe> now;
  QDirIterator files(look.dir, {QStringLiteral("*.json")}, QDir::Files | QDir::Hidden);
  // Entries passed over (links, hidden names) count too: a flood of them cannot hold a look.
  for (int taken = 0, visited = 0;
       files.hasNext() && taken < kMaxRecipeFiles && visited < kMaxRecipeEntriesVisited;
       ++visited) {
    files.next();
    const QFileInfo info = files.fileInfo();
    // Only plain files named as ready (written under another name, then renamed): a link
    // could point anywhere, and a pipe would never end its read.
    if (info.isSymLink() || !info.isFile() || !IsReadyOrderName(info.fileName().toStdString()))
      continue;
    ++taken;
    const std::string name = info.fileName().toStdString();
    const FileStamp stamp{info.size(), info.lastModified()};
    const std::string id = QFileInfo(info.fileName()).completeBaseName().toStdString();
    // Same name, size and time: the recipe parsed earlier is kept and the file is not read again.
    if (const auto known = look.known.find(id); known != look.known.end() &&
                                                known->second.file == info.fileName() &&
                                                known->second.stamp == stamp) {
      now.insert(*known);
      continue;
    }
    QString reason;
    // Judged by size before any reading, which also gives an oversized file its exact reason.
    if (info.size() > qint64(kMaxRecipeFileBytes)) {
      reason = QStringLiteral("файл больше 64 КБ");
    } else if (const std::optional<std::string> text =
                   ReadBounded(info.filePath(), kMaxRecipeFileBytes);
               !text) {
      reason = QStringLiteral("файл не читается");
    } else {
      RecipeFileReading reading = ReadRecipeFile(*text, name);
      if (reading.recipe) {
        // Copied out first, because the next line moves the recipe away and could empty its id
        // before the key is taken from it.
        const std::string readId = reading.recipe->id;
        now[readId] = {info.fileName(), stamp, std::move(*reading.recipe)};
        continue;
      }
      reason = QString::fromStdString(reading.error);
    }
    QString problem;
    // A file that cannot be moved stays in the folder, outside the known recipes, and is tried
    // again by the next look.
    if (MoveAside(look.dir, RejectedDirOf(look.dir), info.fileName(), reason, problem)) {
      look.rejected.push_back({info.fileName(), reason});
    } else {
      look.problems << QStringLiteral("Рецепты: ") + problem;
    }
  }
  look.known = std::move(now);
}

// The base class is initialised first, from a copy, so moving the parameter afterwards takes
// nothing from it.
RecipeFolder::RecipeFolder(QString dir, QObject* parent)
    : WatchedFolder(dir, parent), dir_(std::move(dir)) {}

RecipeFolder::~RecipeFolder() = default;

const OrderRecipe* RecipeFolder::Find(const std::string& id) const {
  // The pointer leads into the map and holds only until a look's result or an edit changes it; do
  // not keep it across a return to the event loop.
  const auto found = known_.find(id);
  return found == known_.end() ? nullptr : &found->second.recipe;
}

void RecipeFolder::Look() {
  auto result = std::make_shared<LookResult>();
  result->look.dir = dir_;
  // A copy, so that the pool job does not touch the members while the application's thread uses
  // them.
  result->look.known = known_;
  QPointer<RecipeFolder> self(this);
  (void)QtConcurrent::run(&LongWorkPool(), [result, self] {
    LookAtRecipeFolder(result->look);
    // Queued to the application object, which outlives the folder: the pointer is then tested in
    // the thread that runs the slot, not in the pool.
    QMetaObject::invokeMethod(
        qApp,
        [result, self] {
          if (self) self->Looked(result);
        },
        Qt::QueuedConnection);
  });
}

void RecipeFolder::Looked(const std::shared_ptr<LookResult>& result) {
  RecipeFolderLook& seen = result->look;
  // Must be worked out before the new map replaces the old. Both are sorted by id, so with equal
  // sizes walking them in step finds any difference, and the size test keeps the second iterator
  // within its map.
  bool changed = seen.known.size() != known_.size();
  for (auto a = seen.known.begin(), b = known_.begin(); !changed && a != seen.known.end();
       ++a, ++b) {
    changed = a->first != b->first || !(a->second.stamp == b->second.stamp);
  }
  known_ = std::move(seen.known);
  for (const auto& [file, reason] : seen.rejected) {
    rejected_.push_back({file, reason});
    // The oldest entry makes room, so the list keeps the latest rejections.
    if (rejected_.size() > kMaxRejectedShown) rejected_.erase(rejected_.begin());
    emit rejected(file, reason);
  }
  if (changed || !seen.rejected.empty()) emit this->changed();
  const QString problem = seen.problems.join(QLatin1Char('\n'));
  // A lasting problem is announced once, and its end is announced by an empty text.
  if (problem != problem_) {
    problem_ = problem;
    emit problemChanged(problem_);
  }
  LookDone();
}

void RecipeFolder::Save(const OrderRecipe& recipe, Done done) {
  Edit(recipe.id, recipe, std::move(done));
}

void RecipeFolder::Delete(const std::string& id, Done done) {
  Edit(id, std::nullopt, std::move(done));
}

// An absent recipe means deletion. The job captures copies and a guarded pointer, as the folder
// may be destroyed before it ends.
void RecipeFolder::Edit(const std::string& id, std::optional<OrderRecipe> recipe, Done done) {
  QPointer<RecipeFolder> self(this);
  const QString path = QDir(dir_).filePath(QString::fromStdString(RecipeFileName(id)));
  (void)QtConcurrent::run(
      &LongWorkPool(), [self, path, id, recipe, done = std::move(done), dir = dir_] {
        // What the file holds now is what the edit replaces, whatever the dialog was shown.
        const std::optional<OrderRecipe> before = ReadRecipeAt(path);
        QString error;
        if (recipe) {
          if (!QDir().mkpath(dir) ||
              !WriteWhole(path, QByteArray::fromStdString(RecipeFileText(*recipe)), error)) {
            // A failed mkpath leaves the error empty and gets its text here; one set by WriteWhole
            // is kept.
            if (error.isEmpty()) error = QStringLiteral("не создаётся папка %1").arg(dir);
          }
        } else if (!QFileInfo::exists(path)) {
          error = QStringLiteral("рецепта «%1» нет в папке").arg(QString::fromStdString(id));
        } else if (!before) {
          // Its deletion could not be journaled with what it held; the folder's look
          // moves such a file to rejected/ with its reason.
          error = QStringLiteral("файл рецепта «%1» уже не читается как рецепт")
                      .arg(QString::fromStdString(id));
        } else if (!QFile::remove(path)) {
          error = QStringLiteral("не удаляется %1").arg(path);
        }
        // The written file's stamp is read here: a stat of a network folder can take long.
        const QFileInfo info(path);
        const FileStamp stamp{info.size(), info.lastModified()};
        QMetaObject::invokeMethod(
            qApp,
            [self, id, recipe, before, error, done, file = info.fileName(), stamp] {
              if (self && error.isEmpty()) {
                if (recipe) {
                  // Find sees the edit at once, and the look that follows can match this stamp
                  // without reading the file again.
                  self->known_[id] = {file, stamp, *recipe};
                } else {
                  self->known_.erase(id);
                }
                emit self->changed();
                self->LookNow();
              }
              // Called after a failure too, and even when the folder object is gone, so the
              // callback must not rely on the folder. An empty error means success.
              done(error, before);
            },
            Qt::QueuedConnection);
      });
}

}  // namespace ormik

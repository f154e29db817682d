#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FolderFiles.h"
#include "ProductionOrder.h"
#include "WatchedFolder.h"

namespace ormik {

// A recipe as its file was when it was read: a file replaced under the same name is read
// again, one left as it was is not.
struct KnownRecipe {
  QString file;
  FileStamp stamp;
  OrderRecipe recipe;
};

// One look at a recipes folder, run off the GUI thread: each "ID.json" read (only the ones
// changed since the look before), a bad one moved to rejected/ with NAME.error.txt.
struct RecipeFolderLook {
  QString dir;                                        // the recipes folder (DIR/recipes)
  std::map<std::string, KnownRecipe> known;           // in: as the last look left them; out: now
  std::vector<std::pair<QString, QString>> rejected;  // out: file, reason
  QStringList problems;                               // out: what the folder could not do
};

// The most recipe files a look takes: a flood of files cannot stall it.
constexpr int kMaxRecipeFiles = 256;

void LookAtRecipeFolder(RecipeFolderLook& look);

// The recipes folder beside a scale's orders (DIR/recipes/), watched like the inbox: the
// recipes as last read, and their saving and deleting, each file written whole. The file
// work runs on the long-work pool; the GUI thread only learns what there is.
class RecipeFolder : public WatchedFolder {
  Q_OBJECT

 public:
  // The most refusals kept for the dialog.
  static constexpr std::size_t kMaxRejectedShown = 50;

  explicit RecipeFolder(QString dir, QObject* parent = nullptr);
  ~RecipeFolder() override;

  const QString& dir() const { return dir_; }

  // The recipes by id, as the folder held them at the last look (or as saved since).
  const std::map<std::string, KnownRecipe>& recipes() const { return known_; }
  const OrderRecipe* Find(const std::string& id) const;
  // The files refused lately, oldest first: the name and the reason.
  const std::vector<std::pair<QString, QString>>& rejectedFiles() const { return rejected_; }

  // Writes `recipe` as its file, or deletes recipe `id`'s; `done` comes back on the GUI
  // thread with what went wrong (empty: done) and the recipe the file held before (none
  // when there was no such file).
  using Done = std::function<void(const QString& error, const std::optional<OrderRecipe>& before)>;
  void Save(const OrderRecipe& recipe, Done done);
  void Delete(const std::string& id, Done done);

 signals:
  void changed();
  void rejected(const QString& file, const QString& reason);
  // What the folder could not do, in Russian; empty when it works again.
  void problemChanged(const QString& text);

 private:
  struct LookResult;
  void Look() override;
  void Looked(const std::shared_ptr<LookResult>& result);
  void Edit(const std::string& id, std::optional<OrderRecipe> recipe, Done done);

  QString dir_;
  std::map<std::string, KnownRecipe> known_;
  std::vector<std::pair<QString, QString>> rejected_;
  QString problem_;
};

}  // namespace ormik

#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "JournalService.h"
#include "ProductionOrder.h"
#include "RecipeFolder.h"

namespace ormik {

// The scale's recipes: the folder beside its orders (DIR/recipes/) watched, and a recipe
// made, changed or deleted from the "Рецепты" dialog, each edit journaled with the login and
// every field old → new. A recipe order copies its recipe from here when it starts.
class RecipesService : public QObject {
  Q_OBJECT

 public:
  RecipesService(const QString& ordersDir, JournalService& journal, QObject* parent = nullptr);

  void Start();
  RecipeFolder& folder() { return folder_; }
  // The recipe as the folder last held it; null when there is none of that id.
  const OrderRecipe* Find(const std::string& id) const { return folder_.Find(id); }

  // The recipe editing's entry points, each in this one place (where a permission check
  // belongs). Refused at once with the reason (empty: under way); `done` comes back on the
  // GUI thread with what went wrong, empty once the file is written and the edit journaled.
  // Saving checks the recipe by the recipe file's own rules first.
  using Done = std::function<void(const QString& error)>;
  QString SaveRecipe(const OrderRecipe& recipe, Done done);
  QString DeleteRecipe(const std::string& id, Done done);

  // The recipes folder of an orders folder.
  static QString DirOf(const QString& ordersDir);

 signals:
  void changed();
  // What the recipes folder could not do, in Russian; empty when it works again.
  void problemChanged(const QString& text);

 private:
  // Journals an edit that was made: `before` as the file held it, `after` as written.
  void Journal(const std::optional<OrderRecipe>& before, const std::optional<OrderRecipe>& after);

  JournalService& journal_;
  RecipeFolder folder_;
};

}  // namespace ormik

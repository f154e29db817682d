/*
 * Takes recipe edits from the dialog to the folder and records them in the journal. An edit is
 * refused at once with a text when the journal is off or a check fails; otherwise the call returns
 * empty, and the folder's callback journals the edit before it calls `done`.
 */
#include "RecipesService.h"

#include <QDir>
#include <QPointer>

#include "JournalKinds.h"
#include "RecipeEdit.h"
#include "RecipeFile.h"

namespace ormik {

namespace {

constexpr char kNoJournal[] = "журнал не ведётся: правка рецепта не была бы записана";

}  // namespace

RecipesService::RecipesService(const QString& ordersDir, JournalService& journal, QObject* parent)
    : QObject(parent), journal_(journal), folder_(DirOf(ordersDir)) {
  connect(&folder_, &RecipeFolder::changed, this, &RecipesService::changed);
  connect(&folder_, &RecipeFolder::problemChanged, this, &RecipesService::problemChanged);
}

QString RecipesService::DirOf(const QString& ordersDir) {
  return QDir(ordersDir).filePath(QStringLiteral("recipes"));
}

void RecipesService::Start() {
  folder_.Start();
}

QString RecipesService::SaveRecipe(const OrderRecipe& recipe, Done done) {
  if (!journal_.enabled()) return QStringLiteral("Рецепт не сохранён: ") + kNoJournal;
  // The recipe is turned into file text and read back, so it meets the same reader as a recipe
  // file. What was read, not the caller's copy, is then saved and journaled.
  const RecipeFileReading check = ReadRecipeFile(RecipeFileText(recipe), RecipeFileName(recipe.id));
  if (!check.recipe) {
    return QStringLiteral("Рецепт не сохранён: ") + QString::fromStdString(check.error);
  }
  QPointer<RecipesService> self(this);
  folder_.Save(*check.recipe, [self, after = *check.recipe, done](
                                  const QString& error, const std::optional<OrderRecipe>& before) {
    if (self && error.isEmpty()) self->Journal(before, after);
    // Called even when the service is gone, so the caller's callback must guard its own object.
    done(error.isEmpty() ? QString() : QStringLiteral("Рецепт не сохранён: ") + error);
  });
  return {};
}

QString RecipesService::DeleteRecipe(const std::string& id, Done done) {
  if (!journal_.enabled()) return QStringLiteral("Рецепт не удалён: ") + kNoJournal;
  if (!Find(id)) {
    return QStringLiteral("Рецепт не удалён: рецепта «%1» нет в папке")
        .arg(QString::fromStdString(id));
  }
  QPointer<RecipesService> self(this);
  folder_.Delete(id, [self, done](const QString& error, const std::optional<OrderRecipe>& before) {
    // No recipe after the edit marks a deletion; `before` is what the folder reported.
    if (self && error.isEmpty()) self->Journal(before, std::nullopt);
    done(error.isEmpty() ? QString() : QStringLiteral("Рецепт не удалён: ") + error);
  });
  return {};
}

void RecipesService::Journal(const std::optional<OrderRecipe>& before,
                             const std::optional<OrderRecipe>& after) {
  // A save that changed nothing is no edit.
  if (RecipeChanges(before, after).empty()) return;
  journal_.OperatorAction(kind::kRecipeEdit, RecipeEditFields(before, after));
}

}  // namespace ormik

#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "ProductionOrder.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ormik {

class RoleGuard;

class RecipesService;

// "Рецепты": the recipes of the scale's folder, and one of them made or edited: its id, its
// name and its components (name, Доза in kilograms, tolerance in kilograms or per cent), in
// their order. Saving and deleting go through RecipesService, which checks a recipe by its
// file's rules and journals the edit; every refusal is said in the dialog. The files the
// folder refused are listed with their reasons.
class RecipesDialog : public QDialog {
  Q_OBJECT

 public:
  explicit RecipesDialog(RecipesService& recipes, QWidget* parent = nullptr);

  QTableWidget& recipeTable() { return *list_; }
  QTableWidget& componentTable() { return *components_; }
  QLineEdit& idEdit() { return *id_; }
  QLineEdit& nameEdit() { return *name_; }
  QLabel& answerLine() { return *answer_; }
  QLabel& rejectedLine() { return *rejected_; }
  QPushButton& saveButton() { return *save_; }
  QPushButton& deleteButton() { return *delete_; }
  QPushButton& addButton() { return *add_; }

  // Saving and deleting a recipe need the role «Мастер»: without it their buttons look
  // unavailable and a click is refused (said in the dialog and recorded).
  void setRoles(const RoleGuard* roles);

  // Adds a component row with these texts (as typed: "35,5"); `inPercent` picks "%".
  void addComponent(const QString& name, const QString& dose, const QString& tolerance,
                    bool inPercent);

 private:
  void refresh();
  void showRecipe(const OrderRecipe& recipe);
  void newRecipe();
  void selected();
  void save();
  void remove();
  void moveRow(int by);
  // A save or delete asked for: refused at once (said), or under way until `finished`'s
  // callback says how it ended (`clear`: the fields emptied once it is done).
  void edit(const QString& refusal, const QString& underWay);
  std::function<void(const QString&)> finished(const QString& done, bool clear);
  // The recipe as the fields say it, or why it cannot be read (a number that is none).
  std::optional<OrderRecipe> typed(QString& error) const;

  // Whether the person may edit recipes; when not, `clicked` says so and the answer line.
  bool mayEdit(QPushButton* clicked);

  RecipesService& recipes_;
  const RoleGuard* roles_ = nullptr;
  QTableWidget* list_;
  QLabel* rejected_;
  QLineEdit* id_;
  QLineEdit* name_;
  QTableWidget* components_;
  QPushButton* add_;
  QPushButton* removeRow_;
  QPushButton* up_;
  QPushButton* down_;
  QPushButton* new_;
  QPushButton* save_;
  QPushButton* delete_;
  QLabel* answer_;
  bool busy_ = false;
};

}  // namespace ormik

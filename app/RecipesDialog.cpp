/*
 * Lists the folder's recipes and lets the operator edit one in the fields and the component table
 * below. Selecting a row copies that recipe into the widgets, and edits live only there until a
 * save reads them back through typed() and hands the result to the service. Saving and deleting
 * pass the role check and then edit(), which disables both buttons while the request is under way;
 * the callback from finished() enables them again and shows the outcome. refresh() refills the
 * list whenever the service reports a change.
 */
#include "RecipesDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "AskYesNo.h"
#include "DecimalText.h"
#include "RecipeEdit.h"
#include "RecipesService.h"
#include "RoleGuard.h"

namespace ormik {

namespace {

// Column order of the component table. kUnit must stay behind the text columns, because moveRow
// swaps the items of every column before it and treats the unit apart.
enum Column { kName, kDose, kTolerance, kUnit, kColumns };

// Refusals of the folder shown under the list: the latest few.
constexpr int kRejectedShown = 3;

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

QString NumberText(double value) {
  return Q(RecipeNumberText(value));
}

// "35,5" or "35.5" as a number; none for anything else.
std::optional<double> TypedNumber(const QString& text) {
  // Spaces around the number are dropped first, so " 35,5 " reads as "35,5".
  return ShownNumber(text.trimmed().toStdString());
}

}  // namespace

RecipesDialog::RecipesDialog(RecipesService& recipes, QWidget* parent)
    : QDialog(parent), recipes_(recipes) {
  setWindowTitle(QStringLiteral("Рецепты"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Рецепты весов:"), this));
  list_ = new QTableWidget(0, 3, this);
  list_->setHorizontalHeaderLabels(
      {QStringLiteral("Рецепт"), QStringLiteral("Название"), QStringLiteral("Компонентов")});
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Column 0 holds the id by which selected() and refresh() find the recipe again, so the cells
  // must not be edited.
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  list_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(list_);
  rejected_ = new QLabel(this);
  rejected_->setWordWrap(true);
  layout->addWidget(rejected_);

  auto* form = new QFormLayout;
  id_ = new QLineEdit(this);
  name_ = new QLineEdit(this);
  form->addRow(QStringLiteral("Рецепт (id):"), id_);
  form->addRow(QStringLiteral("Название:"), name_);
  layout->addLayout(form);
  components_ = new QTableWidget(0, kColumns, this);
  components_->setHorizontalHeaderLabels({QStringLiteral("Компонент"), QStringLiteral("Доза, кг"),
                                          QStringLiteral("Допуск"), QStringLiteral("Ед.")});
  components_->setSelectionBehavior(QAbstractItemView::SelectRows);
  components_->setSelectionMode(QAbstractItemView::SingleSelection);
  components_->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
  layout->addWidget(components_);
  auto* rowButtons = new QHBoxLayout;
  add_ = new QPushButton(QStringLiteral("Добавить компонент"), this);
  removeRow_ = new QPushButton(QStringLiteral("Убрать компонент"), this);
  up_ = new QPushButton(QStringLiteral("Выше"), this);
  down_ = new QPushButton(QStringLiteral("Ниже"), this);
  for (QPushButton* b : {add_, removeRow_, up_, down_}) rowButtons->addWidget(b);
  rowButtons->addStretch();
  layout->addLayout(rowButtons);
  auto* buttons = new QHBoxLayout;
  new_ = new QPushButton(QStringLiteral("Новый рецепт"), this);
  save_ = new QPushButton(QStringLiteral("Сохранить"), this);
  delete_ = new QPushButton(QStringLiteral("Удалить рецепт"), this);
  buttons->addWidget(new_);
  buttons->addStretch();
  buttons->addWidget(delete_);
  buttons->addWidget(save_);
  layout->addLayout(buttons);
  answer_ = new QLabel(this);
  answer_->setWordWrap(true);
  layout->addWidget(answer_);
  resize(720, 620);

  connect(list_, &QTableWidget::itemSelectionChanged, this, &RecipesDialog::selected);
  connect(add_, &QPushButton::clicked, this, [this] {
    addComponent(QString(), QString(), QString(), false);
    answer_->setText(QStringLiteral("Компонент добавлен в конец."));
  });
  connect(removeRow_, &QPushButton::clicked, this, [this] {
    const int row = components_->currentRow();
    if (row < 0) {
      answer_->setText(QStringLiteral("Выберите компонент в списке."));
      return;
    }
    components_->removeRow(row);
    answer_->setText(QStringLiteral("Компонент убран; рецепт изменится при сохранении."));
  });
  connect(up_, &QPushButton::clicked, this, [this] { moveRow(-1); });
  connect(down_, &QPushButton::clicked, this, [this] { moveRow(1); });
  connect(new_, &QPushButton::clicked, this, &RecipesDialog::newRecipe);
  connect(save_, &QPushButton::clicked, this, &RecipesDialog::save);
  connect(delete_, &QPushButton::clicked, this, &RecipesDialog::remove);
  // The service passes on the folder's own changes, so the list follows the folder and not just
  // this dialog's edits.
  connect(&recipes_, &RecipesService::changed, this, &RecipesDialog::refresh);
  refresh();
}

void RecipesDialog::refresh() {
  // The selection is remembered by id, not by row: if a new recipe takes row 1, the one selected
  // there is found and selected again in row 2.
  const QString selected = list_->currentRow() >= 0 && list_->item(list_->currentRow(), 0)
                               ? list_->item(list_->currentRow(), 0)->text()
                               : QString();
  // Selecting the row again would otherwise call selected(), which reloads the recipe and would
  // wipe out what the operator has typed but not saved.
  QSignalBlocker quiet(list_);
  const auto& known = recipes_.folder().recipes();
  list_->setRowCount(int(known.size()));
  int row = 0;
  for (const auto& [id, recipe] : known) {
    const QStringList cells = {Q(id), Q(recipe.recipe.name),
                               QString::number(recipe.recipe.components.size())};
    for (int column = 0; column < cells.size(); ++column) {
      list_->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    if (Q(id) == selected) list_->selectRow(row);
    ++row;
  }
  const auto& refused = recipes_.folder().rejectedFiles();
  QStringList lines;
  // Starts so that the last three remain: with five refusals i runs from 2 to 4; with two, the
  // start is held at 0 and both are shown.
  for (int i = std::max(0, int(refused.size()) - kRejectedShown); i < int(refused.size()); ++i) {
    lines << QStringLiteral("%1 — %2").arg(refused[std::size_t(i)].first,
                                           refused[std::size_t(i)].second);
  }
  rejected_->setText(lines.isEmpty() ? QString()
                                     : QStringLiteral("Отклонены (перенесены в rejected/): ") +
                                           lines.join(QStringLiteral("; ")));
  // Set from busy_ on every refresh, so a folder change in the middle of a request does not enable
  // the buttons early.
  delete_->setEnabled(!busy_);
  save_->setEnabled(!busy_);
}

void RecipesDialog::addComponent(const QString& name, const QString& dose, const QString& tolerance,
                                 bool inPercent) {
  // New rows go to the end, so calling this in a recipe's order keeps that order. The texts are
  // not checked until typed() reads them.
  const int row = components_->rowCount();
  components_->insertRow(row);
  components_->setItem(row, kName, new QTableWidgetItem(name));
  components_->setItem(row, kDose, new QTableWidgetItem(dose));
  components_->setItem(row, kTolerance, new QTableWidgetItem(tolerance));
  auto* unit = new QComboBox(components_);
  unit->addItems({QStringLiteral("кг"), QStringLiteral("%")});
  // Index 1 means per cent; typed() and moveRow rely on this order of the entries.
  unit->setCurrentIndex(inPercent ? 1 : 0);
  components_->setCellWidget(row, kUnit, unit);
}

void RecipesDialog::showRecipe(const OrderRecipe& recipe) {
  id_->setText(Q(recipe.id));
  name_->setText(Q(recipe.name));
  // addComponent only appends, so the previous recipe's rows have to go first.
  components_->setRowCount(0);
  for (const RecipeComponent& c : recipe.components) {
    addComponent(Q(c.name), NumberText(c.doseKg), NumberText(c.tolerance.value),
                 c.tolerance.unit == Tolerance::Unit::Percent);
  }
}

void RecipesDialog::selected() {
  const int row = list_->currentRow();
  if (row < 0 || !list_->item(row, 0)) return;
  // Looked up afresh by id, so the fields get the recipe as the folder now holds it. If it is no
  // longer there, the fields and the answer stay as they are.
  if (const OrderRecipe* recipe = recipes_.Find(list_->item(row, 0)->text().toStdString())) {
    showRecipe(*recipe);
    answer_->setText(QString());
  }
}

void RecipesDialog::newRecipe() {
  // Must come before the fields are emptied: clearing the selection leaves the current row set and
  // signals the change, so selected() can load the old recipe once more. showRecipe then
  // overwrites it.
  list_->clearSelection();
  showRecipe(OrderRecipe{});
  addComponent(QString(), QString(), QString(), false);
  answer_->setText(QStringLiteral("Новый рецепт: задайте его id, название и компоненты."));
}

void RecipesDialog::moveRow(int by) {
  const int row = components_->currentRow();
  const int to = row + by;
  // With three rows, moving row 2 down gives 3 and moving row 0 up gives -1, both refused. The
  // check of `row` itself is needed too: with nothing current, row is -1 and a move down would
  // give a valid-looking 0.
  if (row < 0 || to < 0 || to >= components_->rowCount()) {
    answer_->setText(row < 0 ? QStringLiteral("Выберите компонент в списке.")
                             : QStringLiteral("Дальше двигать некуда."));
    return;
  }
  for (int column = 0; column < kUnit; ++column) {
    // Both items are taken out before either is put back, because setItem deletes an item it
    // replaces. Taking them hands over ownership until they are set again.
    QTableWidgetItem* a = components_->takeItem(row, column);
    QTableWidgetItem* b = components_->takeItem(to, column);
    components_->setItem(row, column, b);
    components_->setItem(to, column, a);
  }
  // A combo box set as a cell widget belongs to the table and cannot be taken out like an item, so
  // the boxes stay and exchange their choices.
  auto* ua = qobject_cast<QComboBox*>(components_->cellWidget(row, kUnit));
  auto* ub = qobject_cast<QComboBox*>(components_->cellWidget(to, kUnit));
  if (ua && ub) {
    const int index = ua->currentIndex();
    ua->setCurrentIndex(ub->currentIndex());
    ub->setCurrentIndex(index);
  }
  // The selection follows the moved component, so repeated clicks carry the same one further.
  components_->selectRow(to);
  answer_->setText(QString());
}

// Stops at the first cell that is not a number and names its row counted from 1: the row with
// index 2 is "компонент 3". Only the numbers are judged here; the recipe's other rules are checked
// by the service when saving.
std::optional<OrderRecipe> RecipesDialog::typed(QString& error) const {
  OrderRecipe recipe;
  recipe.id = id_->text().trimmed().toStdString();
  recipe.name = name_->text().trimmed().toStdString();
  for (int row = 0; row < components_->rowCount(); ++row) {
    const auto cell = [this, row](int column) {
      const QTableWidgetItem* item = components_->item(row, column);
      // A cell can be without an item; it then reads as empty text.
      return item ? item->text() : QString();
    };
    RecipeComponent c;
    c.name = cell(kName).trimmed().toStdString();
    const std::optional<double> dose = TypedNumber(cell(kDose));
    const std::optional<double> tolerance = TypedNumber(cell(kTolerance));
    const QString which = QStringLiteral("компонент %1: ").arg(row + 1);
    if (!dose) {
      error = which + QStringLiteral("доза «%1» — не число").arg(cell(kDose));
      return std::nullopt;
    }
    if (!tolerance) {
      error = which + QStringLiteral("допуск «%1» — не число").arg(cell(kTolerance));
      return std::nullopt;
    }
    const auto* unit = qobject_cast<const QComboBox*>(components_->cellWidget(row, kUnit));
    c.doseKg = *dose;
    // Anything but index 1 counts as kilograms, also a row without a unit box. A typed 2 thus
    // becomes 2 per cent or 2 kg by the box alone.
    c.tolerance = {
        unit && unit->currentIndex() == 1 ? Tolerance::Unit::Percent : Tolerance::Unit::Kg,
        *tolerance};
    recipe.components.push_back(std::move(c));
  }
  return recipe;
}

void RecipesDialog::setRoles(const RoleGuard* roles) {
  roles_ = roles;
  // Without a guard the buttons keep their plain look, and mayEdit lets everyone through.
  if (!roles_) return;
  roles_->ShowAvailability(Action::EditRecipe, *save_);
  roles_->ShowAvailability(Action::EditRecipe, *delete_);
}

bool RecipesDialog::mayEdit(QPushButton* clicked) {
  // Asked again on each click, so the decision does not rest on how the button looked when the
  // guard was set.
  if (!roles_ || roles_->Permits(Action::EditRecipe, clicked)) return true;
  answer_->setText(QString::fromStdString(RoleRefusalText(MeaningOf(Action::EditRecipe).role)));
  return false;
}

void RecipesDialog::save() {
  if (!mayEdit(save_)) return;
  QString error;
  const std::optional<OrderRecipe> recipe = typed(error);
  if (!recipe) {
    answer_->setText(QStringLiteral("Рецепт не сохранён: ") + error);
    return;
  }
  // SaveRecipe returns before edit() sets busy_, so the callback has to arrive later. Were it
  // called inside SaveRecipe, busy_ would be set after it had been cleared and the buttons would
  // stay disabled.
  edit(recipes_.SaveRecipe(*recipe, finished(QStringLiteral("Рецепт сохранён."), false)),
       QStringLiteral("Рецепт сохраняется…"));
}

void RecipesDialog::remove() {
  if (!mayEdit(delete_)) return;
  // The id comes from the field, not from the selected row: if it was retyped, the recipe with the
  // typed id is the one deleted, and the question names it.
  const std::string id = id_->text().trimmed().toStdString();
  if (id.empty() || !recipes_.Find(id)) {
    answer_->setText(QStringLiteral("Выберите рецепт в списке."));
    return;
  }
  if (!AskYesNo(
          this,
          QStringLiteral("Удалить рецепт «%1»? Идущие заказы его копию сохранят.").arg(Q(id)))) {
    answer_->setText(QStringLiteral("Рецепт не удалён."));
    return;
  }
  edit(recipes_.DeleteRecipe(id, finished(QStringLiteral("Рецепт удалён."), true)),
       QStringLiteral("Рецепт удаляется…"));
}

std::function<void(const QString&)> RecipesDialog::finished(const QString& done, bool clear) {
  // The answer may come after the dialog is gone; the guarded pointer is then null and the
  // callback does nothing.
  QPointer<RecipesDialog> self(this);
  return [self, done, clear](const QString& failed) {
    if (!self) return;
    // Cleared before refresh() below, which sets the buttons from it.
    self->busy_ = false;
    self->answer_->setText(failed.isEmpty() ? done : failed);
    // After a failure the fields keep what was typed, so the operator can correct it and try
    // again.
    if (failed.isEmpty() && clear) self->showRecipe(OrderRecipe{});
    self->refresh();
  };
}

void RecipesDialog::edit(const QString& refusal, const QString& underWay) {
  // An empty refusal means the request is under way. A refusal leaves busy_ alone, since no
  // callback will follow to clear it.
  if (!refusal.isEmpty()) {
    answer_->setText(refusal);
    return;
  }
  busy_ = true;
  answer_->setText(underWay);
  refresh();
}

}  // namespace ormik

// The "Рецепты" dialog on the program's journal and a real folder: a recipe typed in is
// saved as its file and journaled with the login, every field old → new; a bad entry is
// refused with its reason in the dialog and writes nothing; a recipe deleted is journaled.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "JournalService.h"
#include "RecipeFile.h"
#include "RecipesDialog.h"
#include "RecipesService.h"
#include "StoredJournal.h"

using namespace ormik;
using ormik::test::ReadJournal;
using ormik::test::StoredRecord;

namespace {

// Drives the dialog's own widgets over a real journal database and recipes folder, both in a
// temporary directory. It is one test whose steps build on each other: a recipe is made, two bad
// entries are refused, the recipe is changed, then deleted. Results that depend on file work are
// awaited with the QTRY macros, while refusals are compared right after the click. At the end
// Edits reads the recipe edits back from the database, so the checks see what was stored.
QList<StoredRecord> Edits(const QString& journal) {
  QList<StoredRecord> edits;
  for (const StoredRecord& r : ReadJournal(journal)) {
    if (r.kind == QLatin1String("recipe_edit")) edits << r;
  }
  return edits;
}

void Type(QTableWidget& table, int row, int column, const QString& text) {
  // The cell must already hold an item, as item() returns null for one that was never filled; here
  // addComponent has made the row first.
  table.item(row, column)->setText(text);
}

}  // namespace

class TstRecipesDialog : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

 private slots:
  void recipesAreMadeChangedAndDeletedWithTheJournal() {
    ConsoleOptions options;
    options.port = "/dev/null";
    options.keepJournal = true;
    options.journalPath = dir_.filePath("journal.sqlite").toStdString();
    // Declared before the service and the dialog that use it, the journal is destroyed after both.
    JournalService journal(options);
    journal.Start();
    const QString orders = dir_.filePath("orders");
    RecipesService recipes(orders, journal);
    recipes.Start();
    RecipesDialog dialog(recipes);
    dialog.show();

    dialog.idEdit().setText(QStringLiteral("Р-1"));
    dialog.nameEdit().setText(QStringLiteral("Бетон"));
    // Numbers are typed with a decimal comma. The last argument picks the tolerance's unit: false
    // for kilograms, true for percent.
    dialog.addComponent(QStringLiteral("Цемент"), QStringLiteral("120"), QStringLiteral("0,5"),
                        false);
    dialog.addComponent(QStringLiteral("Песок"), QStringLiteral("35,5"), QStringLiteral("1"), true);
    dialog.saveButton().click();
    QTRY_COMPARE(dialog.answerLine().text(), QStringLiteral("Рецепт сохранён."));
    const QString file = RecipesService::DirOf(orders) + QStringLiteral("/Р-1.json");
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const RecipeFileReading read = ReadRecipeFile(saved.readAll().toStdString(), "Р-1.json");
    QVERIFY2(read.recipe.has_value(), read.error.c_str());
    QCOMPARE(read.recipe->components[1].doseKg, 35.5);
    QCOMPARE(read.recipe->components[1].tolerance.unit, Tolerance::Unit::Percent);
    QTRY_COMPARE(dialog.recipeTable().rowCount(), 1);

    // A dose that is no number, and one the file's rules refuse: said, nothing written.
    Type(dialog.componentTable(), 1, 1, QStringLiteral("много"));
    dialog.saveButton().click();
    // A plain comparison is enough: the refusal is on the answer line by the time click() returns.
    QCOMPARE(dialog.answerLine().text(),
             QStringLiteral("Рецепт не сохранён: компонент 2: доза «много» — не число"));
    // "0" parses as a number, so it gets past the check that stopped «много» and is refused by the
    // file's rule, whose reason names the JSON key.
    Type(dialog.componentTable(), 1, 1, QStringLiteral("0"));
    dialog.saveButton().click();
    QCOMPARE(dialog.answerLine().text(),
             QStringLiteral("Рецепт не сохранён: компонент 2: поле «dose_kg» должно быть числом "
                            "больше 0"));

    Type(dialog.componentTable(), 1, 1, QStringLiteral("36"));
    dialog.saveButton().click();
    // The line held a refusal until now, so this wait cannot be satisfied by the answer to the
    // first save.
    QTRY_COMPARE(dialog.answerLine().text(), QStringLiteral("Рецепт сохранён."));
    QVERIFY(recipes.Find("Р-1")->components[1].doseKg == 36.0);

    bool deleted = false;
    // An empty return value says the request was accepted; the outcome comes later through the
    // callback, which sets the flag only when its error is empty.
    QCOMPARE(recipes.DeleteRecipe("Р-1", [&](const QString& error) { deleted = error.isEmpty(); }),
             QString());
    QTRY_VERIFY(deleted);
    QVERIFY(!QFile::exists(file));

    // Three edits are expected from five attempts, because the two refused saves leave no record.
    // Records may reach the database late, so the wait allows ten seconds.
    QTRY_COMPARE_WITH_TIMEOUT(Edits(dir_.filePath("journal.sqlite")).size(), 3, 10000);
    const QList<StoredRecord> edits = Edits(dir_.filePath("journal.sqlite"));
    QStringList actions;
    for (const StoredRecord& e : edits) {
      actions << e.fields.value("action").toString();
      QVERIFY(!e.fields.value("user").toString().isEmpty());
    }
    QCOMPARE(actions, (QStringList{"created", "changed", "deleted"}));
    // The old value is the saved 35,5 kg, not the «много» or 0 typed in between.
    QCOMPARE(edits[1].fields.value("changes").toString(),
             QStringLiteral("компонент 2, доза: 35,5 кг → 36 кг"));
    QVERIFY(edits[2].fields.value("after").isNull());
  }
};

QTEST_MAIN(TstRecipesDialog)
#include "tst_recipesdialog.moc"

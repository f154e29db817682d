// A recipe's edit as the journal keeps it: every field that changed, old → new, and the
// recipe before and after as its file's JSON.
#include <QtTest>

#include "JournalKinds.h"
#include "RecipeEdit.h"
#include "RecipeFile.h"

using namespace ormik;

namespace {

// Checks the comparison of two recipes on plain values, with no application object and no files.
// The tests start from the fixed two-component recipe below, edit a copy or leave one side out,
// and look at the change list or at the journal fields built from the pair. An empty "before"
// stands for a recipe being made, an empty "after" for one deleted. The expected texts repeat this
// recipe's numbers, so a dose or tolerance altered here has to be altered in them too.
OrderRecipe Recipe() {
  return {"Р-1",
          "Бетон",
          {{"Цемент", 120.0, {Tolerance::Unit::Kg, 0.5}},
           {"Песок", 35.5, {Tolerance::Unit::Percent, 1.0}}}};
}

// A value that is not a string comes back as "null" and a key not in the list as "missing", so a
// test can tell a field written without text from one left out.
QString Field(const std::vector<JournalField>& fields, const char* key) {
  for (const JournalField& f : fields) {
    if (f.key == key) {
      if (const auto* text = std::get_if<std::string>(&f.value))
        return QString::fromStdString(*text);
      return QStringLiteral("null");
    }
  }
  return QStringLiteral("missing");
}

QStringList Changes(const std::optional<OrderRecipe>& before,
                    const std::optional<OrderRecipe>& after) {
  // Order is kept, so the comparisons also fix the order of the changes: the name first, then the
  // components by position.
  QStringList out;
  for (const std::string& c : RecipeChanges(before, after)) out << QString::fromStdString(c);
  return out;
}

}  // namespace

class TstRecipeEdit : public QObject {
  Q_OBJECT

 private slots:
  void everyChangedFieldOldToNew() {
    OrderRecipe after = Recipe();
    after.name = "Бетон М300";
    after.components[0].doseKg = 121.25;
    after.components[1].name = "Песок мытый";
    // Unit and number change together and still make one entry, "± 1 % → ± 0,2 кг".
    after.components[1].tolerance = {Tolerance::Unit::Kg, 0.2};
    after.components.push_back({"Добавка", 4.25, {Tolerance::Unit::Kg, 0.05}});
    QCOMPARE(
        Changes(Recipe(), after),
        (QStringList{"название: «Бетон» → «Бетон М300»", "компонент 1, доза: 120 кг → 121,25 кг",
                     "компонент 2, название: «Песок» → «Песок мытый»",
                     "компонент 2, допуск: ± 1 % → ± 0,2 кг",
                     "компонент 3: — → «Добавка», 4,25 кг ± 0,05 кг"}));
    const std::vector<JournalField> fields = RecipeEditFields(Recipe(), after);
    QCOMPARE(Field(fields, "recipe"), QStringLiteral("Р-1"));
    QCOMPARE(Field(fields, "action"), QString::fromLatin1(recipe_action::kChanged));
    // The journal holds the same list as one text, joined with "; ". Only its beginning is
    // compared, enough to show the joint.
    QVERIFY(Field(fields, "changes").startsWith("название: «Бетон» → «Бетон М300»; компонент 1"));
    // Before and after whole, as the files held them: an auditor can put either back.
    QCOMPARE(ReadRecipeFile(Field(fields, "before").toStdString(), "Р-1.json").recipe->name,
             std::string("Бетон"));
    QCOMPARE(
        ReadRecipeFile(Field(fields, "after").toStdString(), "Р-1.json").recipe->components.size(),
        std::size_t(3));
  }

  void madeAndDeletedRecipesListEveryField() {
    QCOMPARE(Changes(std::nullopt, Recipe()),
             (QStringList{"название: — → «Бетон»", "компонент 1: — → «Цемент», 120 кг ± 0,5 кг",
                          "компонент 2: — → «Песок», 35,5 кг ± 1 %"}));
    QCOMPARE(Field(RecipeEditFields(std::nullopt, Recipe()), "action"), QStringLiteral("created"));
    QCOMPARE(Field(RecipeEditFields(std::nullopt, Recipe()), "before"), QStringLiteral("null"));
    const std::vector<JournalField> deleted = RecipeEditFields(Recipe(), std::nullopt);
    QCOMPARE(Field(deleted, "action"), QStringLiteral("deleted"));
    QCOMPARE(Field(deleted, "after"), QStringLiteral("null"));
    // One entry for the name and one for each of the two components.
    QCOMPARE(Changes(Recipe(), std::nullopt).size(), 3);
  }

  void aComponentTakenOutIsNamed() {
    OrderRecipe after = Recipe();
    after.components.pop_back();
    QCOMPARE(Changes(Recipe(), after), QStringList{"компонент 2: «Песок», 35,5 кг ± 1 % → —"});
    QVERIFY(Changes(Recipe(), Recipe()).isEmpty());
  }

  // A change past the third place is a change all the same: written to the file, it must be
  // journaled.
  void aChangeInTheFourthPlaceIsNamed() {
    OrderRecipe before = Recipe();
    // At three decimals 12.0004 and 12.0001 both read 12,000, so rounding would hide this change
    // or print the same dose on both sides of the arrow.
    before.components[0].doseKg = 12.0004;
    OrderRecipe after = before;
    after.components[0].doseKg = 12.0001;
    after.components[1].tolerance = {Tolerance::Unit::Percent, 1.00005};
    QCOMPARE(Changes(before, after), (QStringList{"компонент 1, доза: 12,0004 кг → 12,0001 кг",
                                                  "компонент 2, допуск: ± 1 % → ± 1,00005 %"}));
  }
};

QTEST_APPLESS_MAIN(TstRecipeEdit)
#include "tst_recipeedit.moc"

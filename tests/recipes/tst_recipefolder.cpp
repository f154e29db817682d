// The recipes folder on a real file system: recipes renamed into it are read, a bad one is
// moved to rejected/ with its reason beside it, a file changed is read again, links are left
// alone, and a recipe saved or deleted is written whole and known at once.
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "FolderDrop.h"
#include "RecipeFile.h"
#include "RecipeFolder.h"

using namespace ormik;

namespace {

QByteArray RecipeText(const QString& id, const QString& name = QStringLiteral("Смесь")) {
  return QStringLiteral(
             R"({"id":"%1","name":"%2","components":[{"name":"A","dose_kg":12,"tolerance_kg":0.05}]})")
      .arg(id, name)
      .toUtf8();
}

// Written as ERP is told to: under a temporary name, then renamed.
void Drop(const QString& dir, const QString& name, const QByteArray& text) {
  QVERIFY(test::DropFile(dir, name, text));
}

QStringList Ids(const RecipeFolder& folder) {
  QStringList ids;
  for (const auto& [id, known] : folder.recipes()) ids << QString::fromStdString(id);
  return ids;
}

QString Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

class TstRecipeFolder : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

 private slots:
  void recipesAreReadAndBadFilesMovedAside() {
    const QString dir = dir_.filePath(QStringLiteral("a/recipes"));
    Drop(dir, "R-1.json", RecipeText("R-1"));
    Drop(dir, "bad.json", R"({"id":"bad","name":"n","components":[]})");
    Drop(dir, "other.json", RecipeText("R-2"));  // not in its own file
    QVERIFY(QFile::link(dir + "/R-1.json", dir + "/link.json"));
    RecipeFolder folder(dir);
    QSignalSpy rejected(&folder, &RecipeFolder::rejected);
    folder.Start();
    QTRY_COMPARE(Ids(folder), QStringList{"R-1"});
    QTRY_COMPARE(rejected.size(), 2);
    QCOMPARE(Read(dir + "/rejected/bad.json.error.txt"),
             QStringLiteral("в рецепте нет компонентов\n"));
    QVERIFY(Read(dir + "/rejected/other.json.error.txt")
                .startsWith(QStringLiteral("рецепт «R-2» должен лежать в файле «R-2.json»")));
    QVERIFY(QFileInfo::exists(dir + "/link.json"));  // a link is never read nor moved
    QCOMPARE(folder.rejectedFiles().size(), std::size_t(2));

    // Changed in place by its writer: read again at the next look.
    QTest::qWait(1100);  // a new modification time
    Drop(dir, "R-1.json", RecipeText("R-1", QStringLiteral("Смесь-2")));
    folder.LookNow();
    QTRY_COMPARE(QString::fromStdString(folder.Find("R-1")->name), QStringLiteral("Смесь-2"));
  }

  void aSavedRecipeIsWrittenWholeAndDeletedOnRequest() {
    const QString dir = dir_.filePath(QStringLiteral("b/recipes"));
    RecipeFolder folder(dir);
    folder.Start();
    const OrderRecipe recipe{"Р-5", "Бетон", {{"Цемент", 120.0, {Tolerance::Unit::Kg, 0.5}}}};
    std::optional<QString> error;
    std::optional<OrderRecipe> before = OrderRecipe{};
    folder.Save(recipe, [&](const QString& e, const std::optional<OrderRecipe>& b) {
      error = e;
      before = b;
    });
    QTRY_VERIFY(error.has_value());
    QCOMPARE(*error, QString());
    QVERIFY(!before);  // there was none
    QVERIFY(folder.Find("Р-5"));
    const RecipeFileReading back =
        ReadRecipeFile(Read(dir + "/Р-5.json").toStdString(), "Р-5.json");
    QVERIFY2(back.recipe.has_value(), back.error.c_str());
    QCOMPARE(back.recipe->components[0].doseKg, 120.0);

    OrderRecipe changed = recipe;
    changed.name = "Бетон М300";
    error.reset();
    folder.Save(changed, [&](const QString& e, const std::optional<OrderRecipe>& b) {
      error = e;
      before = b;
    });
    QTRY_VERIFY(error.has_value());
    QVERIFY(before && before->name == "Бетон");  // what the file held, for the journal

    error.reset();
    folder.Delete("Р-5", [&](const QString& e, const std::optional<OrderRecipe>& b) {
      error = e;
      before = b;
    });
    QTRY_VERIFY(error.has_value());
    QCOMPARE(*error, QString());
    QVERIFY(!QFileInfo::exists(dir + "/Р-5.json"));
    QVERIFY(!folder.Find("Р-5"));
    error.reset();
    folder.Delete("Р-5", [&](const QString& e, const std::optional<OrderRecipe>&) { error = e; });
    QTRY_VERIFY(error.has_value());
    QVERIFY(error->contains(QStringLiteral("нет в папке")));
  }

  // A file that no longer reads as a recipe is not deleted: the journal could not say what
  // was deleted.
  void aFileThatIsNoRecipeIsNotDeleted() {
    const QString dir = dir_.filePath(QStringLiteral("c/recipes"));
    QVERIFY(QDir().mkpath(dir));
    QFile file(dir + "/Р-6.json");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"id":"Р-6","name":)");
    file.close();
    RecipeFolder folder(dir);  // not started: no look moves the file meanwhile
    std::optional<QString> error;
    folder.Delete("Р-6", [&](const QString& e, const std::optional<OrderRecipe>&) { error = e; });
    QTRY_VERIFY(error.has_value());
    QVERIFY(error->contains(QStringLiteral("не читается как рецепт")));
    QVERIFY(QFileInfo::exists(dir + "/Р-6.json"));
  }
};

QTEST_MAIN(TstRecipeFolder)
#include "tst_recipefolder.moc"

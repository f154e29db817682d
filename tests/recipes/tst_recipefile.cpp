// A recipe file as ERP or the "Рецепты" dialog writes it: taken whole, or refused with the
// first reason in Russian, never half-read; what the dialog saves reads back the same.
#include <QtTest>

#include "RecipeFile.h"

using namespace ormik;

namespace {

// Hands recipe texts in memory to ReadRecipeFile and checks either the recipe it returns or the
// start of its error. No file is opened: the file name is only an argument, needed because a
// recipe's id has to match it. Refusals are table-driven: the function ending in _data adds rows
// of text and reason, and Qt Test runs the matching test once for each row. Components builds
// valid lists of a chosen length for the limits on their number.
QByteArray Components(int n) {
  QByteArray list = "[";
  for (int i = 0; i < n; ++i) {
    // The comma goes before every element but the first, since JSON allows none after the last; n
    // = 0 would give "[]".
    if (i > 0) list += ",";
    list += R"({"name":"c)" + QByteArray::number(i) + R"(","dose_kg":1,"tolerance_kg":0.1})";
  }
  return list + "]";
}

}  // namespace

class TstRecipeFile : public QObject {
  Q_OBJECT

 private slots:
  void aWholeRecipeIsTaken() {
    // Between them the three components cover a tolerance in kilograms, one in percent and a
    // tolerance of zero.
    const RecipeFileReading reading = ReadRecipeFile(R"({
      "id": "Р-300", "name": "Бетон М300",
      "components": [
        {"name": "Цемент", "dose_kg": 120, "tolerance_kg": 0.5},
        {"name": "Песок", "dose_kg": 35.5, "tolerance_pct": 1},
        {"name": "Добавка", "dose_kg": 4.25, "tolerance_kg": 0}
      ]})",
                                                     "Р-300.json");
    // On failure this prints the reader's own reason, and it ends the test before the empty
    // optional is dereferenced below.
    QVERIFY2(reading.recipe.has_value(), reading.error.c_str());
    const OrderRecipe& r = *reading.recipe;
    QCOMPARE(QString::fromStdString(r.id), QStringLiteral("Р-300"));
    QCOMPARE(QString::fromStdString(r.name), QStringLiteral("Бетон М300"));
    QCOMPARE(r.components.size(), std::size_t(3));
    QCOMPARE(QString::fromStdString(r.components[1].name), QStringLiteral("Песок"));
    QCOMPARE(r.components[1].doseKg, 35.5);
    QCOMPARE(r.components[1].tolerance.unit, Tolerance::Unit::Percent);
    // Zero is the lowest tolerance taken; -1 is refused in the table below.
    QCOMPARE(r.components[2].tolerance.value, 0.0);
    // What is saved is read back the same.
    const RecipeFileReading again = ReadRecipeFile(RecipeFileText(r), "Р-300.json");
    QVERIFY2(again.recipe.has_value(), again.error.c_str());
    // Comparing the two texts checks everything the writer puts out at once, without comparing the
    // structs field by field.
    QCOMPARE(RecipeFileText(*again.recipe), RecipeFileText(r));
  }

  void thirtyTwoComponentsAreTheMost() {
    // The accepted side of the limit: 32 pass here, 33 are refused in the table.
    const QByteArray text = R"({"id":"r","name":"n","components":)" + Components(32) + "}";
    QVERIFY(ReadRecipeFile(text.toStdString(), "r.json").recipe.has_value());
  }

  void badFilesAreRefusedWithTheirReason_data() {
    // Column names and types must match the QFETCH lines of the test that reads them.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");
    // A valid component list, so that a row using it is refused for the fault it adds elsewhere.
    const QByteArray one = R"([{"name":"A","dose_kg":12,"tolerance_kg":0.05}])";
    // The text in "more" lands between the name and the components, so it has to bring its own
    // trailing comma.
    auto recipe = [](const QByteArray& components, const QByteArray& more = {}) {
      return R"({"id":"r","name":"n",)" + more + R"("components":)" + components + "}";
    };
    // The fields become the only component of the list, which is why reasons about them begin with
    // "компонент 1".
    auto component = [&recipe](const QByteArray& fields) { return recipe("[{" + fields + "}]"); };
    QTest::newRow("not JSON") << QByteArray("id: r") << "файл не является JSON-объектом";
    QTest::newRow("cut off") << QByteArray(R"({"id":"r","components":[{"name":"A")")
                             << "файл не является JSON-объектом";
    // An object inside a component gets the same reason as text that is not JSON.
    QTest::newRow("nested deeper")
        << recipe(R"([{"name":"A","dose_kg":{"kg":1}}])") << "файл не является JSON-объектом";
    QTest::newRow("a list of numbers") << recipe("[1,2]") << "файл не является JSON-объектом";
    // One past the limit gets the count's own reason, while the 1000 of the next row get the
    // general one, which names the limit at its end.
    QTest::newRow("33 components") << recipe(Components(33)) << "в рецепте больше 32 компонентов";
    QTest::newRow("a flood of components")
        << recipe(Components(1000))
        << "файл не является JSON-объектом из строк, чисел и списка компонентов (не больше 32)";
    QTest::newRow("no components") << recipe("[]") << "в рецепте нет компонентов";
    QTest::newRow("components missing")
        << QByteArray(R"({"id":"r","name":"n"})") << "нет поля «components»";
    QTest::newRow("components a text") << QByteArray(R"({"id":"r","name":"n","components":"A"})")
                                       << "поле «components» должно быть списком компонентов";
    // A list under an unknown key is refused for being a list, not for its key.
    QTest::newRow("another list") << recipe(one, R"("tags":[{"a":1}],)")
                                  << "поле «tags» не может быть списком";
    QTest::newRow("unknown key") << recipe(one, R"("colour":"red",)")
                                 << "неизвестное поле «colour»";
    // The helper already writes "name":"n", so this adds the key a second time.
    QTest::newRow("key twice") << recipe(one, R"("name":"m",)") << "поле «name» повторяется";
    QTest::newRow("no id") << QByteArray(R"({"name":"n","components":)" + one + "}")
                           << "нет поля «id»";
    QTest::newRow("id a path") << QByteArray(R"({"id":"../r","name":"n","components":)" + one + "}")
                               << "поле «id» может содержать только";
    QTest::newRow("id not the file's")
        << QByteArray(R"({"id":"q","name":"n","components":)" + one + "}")
        << "рецепт «q» должен лежать в файле «q.json», а не «r.json»";
    QTest::newRow("no name") << QByteArray(R"({"id":"r","components":)" + one + "}")
                             << "нет поля «name»";
    // The limit counts bytes: 201 Latin letters are one too many, and since a Cyrillic letter
    // takes two bytes in UTF-8, 101 of those would be too many as well.
    QTest::newRow("name too long") << QByteArray(R"({"id":"r","name":")" + QByteArray(201, 'x') +
                                                 R"(","components":)" + one + "}")
                                   << "поле «name» длиннее 200 байт";
    QTest::newRow("component: unknown key")
        << component(R"("name":"A","dose_kg":1,"tolerance_kg":0,"water":true)")
        << "компонент 1: неизвестное поле «water»";
    QTest::newRow("component: no name")
        << component(R"("dose_kg":1,"tolerance_kg":0)") << "компонент 1: нет поля «name»";
    QTest::newRow("component: name too long")
        << component(R"("name":")" + QByteArray(101, 'x') + R"(","dose_kg":1,"tolerance_kg":0)")
        << "компонент 1: поле «name» длиннее 100 байт";
    QTest::newRow("component: no dose")
        << component(R"("name":"A","tolerance_kg":0)") << "компонент 1: нет поля «dose_kg»";
    // The dose's lower bound is exclusive, unlike the tolerance's, so zero is refused here while
    // "tolerance_kg":0 in the same row is fine.
    QTest::newRow("component: dose zero")
        << component(R"("name":"A","dose_kg":0,"tolerance_kg":0)")
        << "компонент 1: поле «dose_kg» должно быть числом больше 0";
    QTest::newRow("component: dose a text")
        << component(R"("name":"A","dose_kg":"12","tolerance_kg":0)")
        << "компонент 1: поле «dose_kg» должно быть числом больше 0";
    QTest::newRow("component: dose past the field")
        << component(R"("name":"A","dose_kg":100000,"tolerance_kg":0)")
        << "компонент 1: поле «dose_kg» должно быть не больше 99999";
    // 1e999 is beyond the range of a double, and the whole text is refused as JSON before the
    // 99999 limit has a say.
    QTest::newRow("component: dose not finite")
        << component(R"("name":"A","dose_kg":1e999,"tolerance_kg":0)")
        << "файл не является JSON-объектом";
    QTest::newRow("component: two tolerances")
        << component(R"("name":"A","dose_kg":1,"tolerance_kg":0,"tolerance_pct":1)")
        << "компонент 1: нужно ровно одно из полей «tolerance_kg» и «tolerance_pct»";
    QTest::newRow("component: no tolerance")
        << component(R"("name":"A","dose_kg":1)") << "компонент 1: нужно ровно одно из полей";
    QTest::newRow("component: tolerance negative")
        << component(R"("name":"A","dose_kg":1,"tolerance_kg":-1)")
        << "компонент 1: поле «tolerance_kg» должно быть числом не меньше 0";
    QTest::newRow("component: percent past 100")
        << component(R"("name":"A","dose_kg":1,"tolerance_pct":101)")
        << "компонент 1: поле «tolerance_pct» должно быть не больше 100";
    // The first component is valid, so the reason shows that components are numbered by position
    // from 1.
    QTest::newRow("the second component")
        << recipe(
               R"([{"name":"A","dose_kg":1,"tolerance_kg":0},{"name":"","dose_kg":1,"tolerance_kg":0}])")
        << "компонент 2: поле «name» должно быть непустой строкой";
    // The filler alone is 65536 bytes and the rest takes the text over the limit. Its key "x" is
    // unknown too, so the reason expected here shows that size is judged before keys.
    QTest::newRow("over 64 kB") << recipe(one, "\"x\":\"" + QByteArray(64 * 1024, 'x') + "\",")
                                << "файл больше 64 КБ";
  }
  void badFilesAreRefusedWithTheirReason() {
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    // Every row is read as "r.json", hence the id "r" in the helpers; the row with id "q" relies
    // on the mismatch.
    const RecipeFileReading reading = ReadRecipeFile(text.toStdString(), "r.json");
    QVERIFY(!reading.recipe);
    // Only the beginning has to match, so a row may give a shortened reason. A short one such as
    // "файл не является JSON-объектом" also matches the longer message that starts with it.
    QVERIFY2(QString::fromStdString(reading.error).startsWith(reason), reading.error.c_str());
  }
};

QTEST_APPLESS_MAIN(TstRecipeFile)
#include "tst_recipefile.moc"

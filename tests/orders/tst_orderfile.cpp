// An order file as ERP or the window writes it: taken whole, or refused with the first reason
// in Russian, never half-read.
#include <QtTest>

#include "OrderFile.h"

using namespace ormik;

// Each test hands one text to ReadOrderFile and looks only at the OrderFileReading it returns: a
// taken order comes with an empty error, a refused one with no order and a reason. The tests share
// no state, so they can run singly or in another order.
class TstOrderFile : public QObject {
  Q_OBJECT

 private slots:
  // Covers the batches form of an order with its optional fields filled in. The text has no
  // total_kg, so totalKg must stay empty rather than be worked out from dose and batches.
  void aWholeOrderIsTaken() {
    const OrderFileReading reading = ReadOrderFile(R"({
      "id": "З-2026-0412", "product": "Смесь М200", "lot": "L-17",
      "dose_kg": 12.5, "batches": 10, "tolerance_pct": 0.4,
      "customer": "ООО «Бетон»", "note": "в две смены", "autostart": true
    })");
    // Has to stand before the dereference below: QVERIFY2 leaves the test when it fails, so an
    // empty optional is never read, and the reader's own reason is printed.
    QVERIFY2(reading.order.has_value(), reading.error.c_str());
    QVERIFY(reading.error.empty());
    const ProductionOrder& order = *reading.order;
    QCOMPARE(QString::fromStdString(order.id), QStringLiteral("З-2026-0412"));
    QCOMPARE(QString::fromStdString(order.product), QStringLiteral("Смесь М200"));
    QCOMPARE(QString::fromStdString(order.lot), QStringLiteral("L-17"));
    QCOMPARE(order.doseKg, 12.5);
    // The expected value is spelled as the same optional type because QCOMPARE wants both sides
    // alike; an empty optional would fail here too.
    QCOMPARE(order.batches, std::optional<std::int64_t>(10));
    QVERIFY(!order.totalKg);
    QCOMPARE(order.tolerance.unit, Tolerance::Unit::Percent);
    // A percent tolerance is taken of the dose: 0.4 % of 12.5 kg is 0.05 kg. QCOMPARE compares
    // doubles with a relative margin, so rounding in the product does no harm.
    QCOMPARE(order.tolerance.KgAt(order.doseKg), 0.05);
    QCOMPARE(QString::fromStdString(order.customer), QStringLiteral("ООО «Бетон»"));
    QCOMPARE(QString::fromStdString(order.note), QStringLiteral("в две смены"));
    QVERIFY(order.autostart);
  }

  // The total_kg form with the optional fields left out: the texts come back empty and autostart
  // is off. The dose, written as the integer 12, must still be read as a number.
  void theSmallestOrder() {
    const OrderFileReading reading = ReadOrderFile(
        R"({"id":"a","product":"p","lot":"l","dose_kg":12,"total_kg":100,"tolerance_kg":0})");
    QVERIFY2(reading.order.has_value(), reading.error.c_str());
    QCOMPARE(reading.order->doseKg, 12.0);
    QCOMPARE(reading.order->totalKg, std::optional<double>(100.0));
    QVERIFY(!reading.order->batches);
    QCOMPARE(reading.order->tolerance.unit, Tolerance::Unit::Kg);
    // Zero is a valid tolerance, unlike a zero dose. The relative margin of QCOMPARE shrinks to
    // nothing at 0.0, so only an exact zero passes.
    QCOMPARE(reading.order->tolerance.value, 0.0);
    QVERIFY(reading.order->customer.empty());
    QVERIFY(!reading.order->autostart);
  }

  // An order by a recipe names it in place of a dose and a tolerance: how many times, and
  // by what factor every dose is multiplied.
  void aRecipeOrderIsTaken() {
    const OrderFileReading reading = ReadOrderFile(
        R"({"id":"З-9","product":"Бетон","lot":"L-9","recipe":"Р-300","batches":2,"scale":1.5})");
    QVERIFY2(reading.order.has_value(), reading.error.c_str());
    QVERIFY(reading.order->IsRecipe());
    QCOMPARE(QString::fromStdString(reading.order->recipeId), QStringLiteral("Р-300"));
    QCOMPARE(reading.order->batches, std::optional<std::int64_t>(2));
    QCOMPARE(reading.order->scale, 1.5);
    QVERIFY(!reading.order->recipe);  // copied when the order starts
    // With batches and scale left out, a recipe order runs once at its own doses: batches becomes
    // 1 and scale 1.0. An order by dose has no such default and must give batches or total_kg.
    const OrderFileReading once =
        ReadOrderFile(R"({"id":"З-9","product":"Бетон","lot":"L-9","recipe":"Р-300"})");
    QVERIFY2(once.order.has_value(), once.error.c_str());
    QCOMPARE(once.order->batches, std::optional<std::int64_t>(1));
    QCOMPARE(once.order->scale, 1.0);
  }

  // Each row is one text and the opening words of the reason it must be refused with. A row should
  // break a single rule, or, where it breaks two, it fixes which reason is told first.
  void badFilesAreRefusedWithTheirReason_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");
    // The rest of a valid order, without an id or braces.
    const QByteArray base =
        R"("product":"p","lot":"l","dose_kg":12,"batches":3,"tolerance_kg":0.05)";
    // The added text goes in front of the base, so it must end with its own comma; order("") gives
    // an object that lacks only the id.
    auto order = [&base](const QByteArray& more) { return "{" + more + base + "}"; };
    QTest::newRow("not JSON") << QByteArray("id: 1") << "файл не является JSON-объектом";
    QTest::newRow("cut off") << QByteArray(R"({"id":"a","product":"p")")
                             << "файл не является JSON-объектом";
    QTest::newRow("an array") << QByteArray(R"([{"id":"a"}])") << "файл не является JSON-объектом";
    // Nesting is refused with the same reason as broken JSON, before the unknown key "extra" is
    // named.
    QTest::newRow("nested") << order(R"("id":"a","extra":{"x":1},)")
                            << "файл не является JSON-объектом";
    QTest::newRow("unknown key") << order(R"("id":"a","colour":"red",)")
                                 << "неизвестное поле «colour»";
    // A repeated key is refused outright; neither "a" nor "b" wins.
    QTest::newRow("key twice") << order(R"("id":"a","id":"b",)") << "поле «id» повторяется";
    QTest::newRow("no id") << order("") << "нет поля «id»";
    QTest::newRow("empty id") << order(R"("id":"",)") << "поле «id» должно быть непустой строкой";
    QTest::newRow("id a number") << order(R"("id":7,)") << "поле «id» должно быть непустой строкой";
    // The id becomes a file name in done/, such as O-3.json, so a slash in it would lead out of
    // that folder. The row gives only the start of the message.
    QTest::newRow("id a path") << order(R"("id":"../../etc/passwd",)")
                               << "поле «id» может содержать только";
    QTest::newRow("id hidden") << order(R"("id":".x",)") << "поле «id» может содержать только";
    // 65 plain letters, so the length alone is at fault, yet the reason opens as it does for a
    // wrong character.
    QTest::newRow("id too long") << order("\"id\":\"" + QByteArray(65, 'a') + "\",")
                                 << "поле «id» может содержать только";
    // Rows that drop or change a field of the base write the whole object out, since order() can
    // only add to it.
    QTest::newRow("no product")
        << QByteArray(R"({"id":"a","lot":"l","dose_kg":12,"batches":3,"tolerance_kg":0})")
        << "нет поля «product»";
    QTest::newRow("no dose")
        << QByteArray(R"({"id":"a","product":"p","lot":"l","batches":3,"tolerance_kg":0})")
        << "нет поля «dose_kg»";
    QTest::newRow("dose zero")
        << QByteArray(
               R"({"id":"a","product":"p","lot":"l","dose_kg":0,"batches":3,"tolerance_kg":0})")
        << "поле «dose_kg» должно быть числом больше 0";
    QTest::newRow("dose a text")
        << QByteArray(
               R"({"id":"a","product":"p","lot":"l","dose_kg":"12","batches":3,"tolerance_kg":0})")
        << "поле «dose_kg» должно быть числом больше 0";
    QTest::newRow("batches and total")
        << QByteArray(
               R"({"id":"a","product":"p","lot":"l","dose_kg":1,"batches":3,"total_kg":9,"tolerance_kg":0})")
        << "нужно ровно одно из полей «batches» и «total_kg»";
    QTest::newRow("neither batches nor total")
        << QByteArray(R"({"id":"a","product":"p","lot":"l","dose_kg":1,"tolerance_kg":0})")
        << "нужно ровно одно из полей «batches» и «total_kg»";
    // A fraction is refused, not cut down to 2.
    QTest::newRow("batches a fraction")
        << QByteArray(
               R"({"id":"a","product":"p","lot":"l","dose_kg":1,"batches":2.5,"tolerance_kg":0})")
        << "поле «batches» должно быть целым числом не меньше 1";
    QTest::newRow("batches zero")
        << QByteArray(
               R"({"id":"a","product":"p","lot":"l","dose_kg":1,"batches":0,"tolerance_kg":0})")
        << "поле «batches» должно быть целым числом не меньше 1";
    QTest::newRow("total negative")
        << QByteArray(
               R"({"id":"a","product":"p","lot":"l","dose_kg":1,"total_kg":-5,"tolerance_kg":0})")
        << "поле «total_kg» должно быть числом больше 0";
    QTest::newRow("tolerance negative")
        << QByteArray(
               R"({"id":"a","product":"p","lot":"l","dose_kg":1,"batches":1,"tolerance_kg":-0.1})")
        << "поле «tolerance_kg» должно быть числом не меньше 0";
    QTest::newRow("two tolerances")
        << QByteArray(
               R"({"id":"a","product":"p","lot":"l","dose_kg":1,"batches":1,"tolerance_kg":0,"tolerance_pct":1})")
        << "нужно ровно одно из полей «tolerance_kg» и «tolerance_pct»";
    QTest::newRow("no tolerance")
        << QByteArray(R"({"id":"a","product":"p","lot":"l","dose_kg":1,"batches":1})")
        << "нужно ровно одно из полей «tolerance_kg» и «tolerance_pct»";
    QTest::newRow("autostart a text")
        << order(R"("id":"a","autostart":"yes",)") << "поле «autostart» должно быть true или false";
    QTest::newRow("customer a number")
        << order(R"("id":"a","customer":5,)") << "поле «customer» должно быть строкой";
    // One past the largest dose: 100000 needs a sixth digit.
    QTest::newRow("dose past the field")
        << QByteArray(
               R"({"id":"a","product":"p","lot":"l","dose_kg":100000,"batches":1,"tolerance_kg":0})")
        << "поле «dose_kg» должно быть не больше 99999";
    // 1e300 is still a finite double above 0, so it is the upper limit that must refuse it.
    QTest::newRow("tolerance past 100 %")
        << QByteArray(
               R"({"id":"a","product":"p","lot":"l","dose_kg":1,"batches":1,"tolerance_pct":1e300})")
        << "поле «tolerance_pct» должно быть не больше 100";
    QTest::newRow("batches past a million")
        << QByteArray(
               R"({"id":"a","product":"p","lot":"l","dose_kg":1,"batches":1000001,"tolerance_kg":0})")
        << "поле «batches» должно быть не больше 1000000";
    // Opens the object and ends with a comma; each row below adds the recipe's fields and the
    // closing brace.
    const QByteArray byRecipe = R"({"id":"a","product":"p","lot":"l",)";
    QTest::newRow("recipe and dose") << byRecipe + R"("recipe":"r","dose_kg":1})"
                                     << "нужно ровно одно из полей «dose_kg» и «recipe»";
    // total_kg can stand in for batches in an order by dose, but not in one by recipe.
    QTest::newRow("recipe and total") << byRecipe + R"("recipe":"r","total_kg":100})"
                                      << "у заказа по рецепту нет поля «total_kg»";
    QTest::newRow("recipe and tolerance") << byRecipe + R"("recipe":"r","tolerance_kg":0.1})"
                                          << "у заказа по рецепту допуски заданы в компонентах";
    QTest::newRow("recipe a path") << byRecipe + R"("recipe":"../r"})"
                                   << "поле «recipe» может содержать только";
    QTest::newRow("recipe empty") << byRecipe + R"("recipe":""})"
                                  << "поле «recipe» должно быть непустой строкой";
    QTest::newRow("scale too small") << byRecipe + R"("recipe":"r","scale":0.009})"
                                     << "поле «scale» должно быть не меньше 0,01";
    QTest::newRow("scale too large") << byRecipe + R"("recipe":"r","scale":100.5})"
                                     << "поле «scale» должно быть не больше 100";
    // Zero is also below 0,01, so this row fixes the order of the checks: "greater than 0" is told
    // before the minimum.
    QTest::newRow("scale zero") << byRecipe + R"("recipe":"r","scale":0})"
                                << "поле «scale» должно быть числом больше 0";
    // The scale of 2 is within its limits; what is refused is its presence beside a dose.
    QTest::newRow("scale without a recipe")
        << QByteArray(
               R"({"id":"a","product":"p","lot":"l","dose_kg":1,"batches":1,"tolerance_kg":0,"scale":2})")
        << "поле «scale» бывает только у заказа по рецепту";
    // The note alone fills 64 * 1024 = 65536 bytes, so the other fields push the text over the
    // limit.
    QTest::newRow("over 64 kB") << order("\"id\":\"a\",\"note\":\"" + QByteArray(64 * 1024, 'x') +
                                         "\",")
                                << "файл больше 64 КБ";
  }
  // A refusal must leave no order at all. The reason is matched by its beginning, because several
  // rows give only that part, and a mismatch prints the full message.
  void badFilesAreRefusedWithTheirReason() {
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    const OrderFileReading reading = ReadOrderFile(text.toStdString());
    QVERIFY(!reading.order);
    QVERIFY2(QString::fromStdString(reading.error).startsWith(reason), reading.error.c_str());
  }
};

// Runs without an application object, so a test added here cannot count on an event loop.
QTEST_APPLESS_MAIN(TstOrderFile)
#include "tst_orderfile.moc"

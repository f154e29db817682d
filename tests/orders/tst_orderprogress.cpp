// A running order: each batch judged against dose ± tolerance, flagged ones counted but not
// judged, the end found by batches or by kilograms; and the order's dose as the controller's
// five-digit field, refused rather than rounded.
#include <QtTest>

#include "OrderDose.h"
#include "OrderProgress.h"
#include "OrderStart.h"
#include "OrderTexts.h"

using namespace ormik;

namespace {

// The tests plan an order either by batches or by kilograms and pass nullopt for the other. The
// dose stays 12 kg, so the default band runs from 11.95 to 12.05.
ProductionOrder Order(std::optional<std::int64_t> batches, std::optional<double> totalKg,
                      Tolerance tolerance = {Tolerance::Unit::Kg, 0.05}) {
  ProductionOrder order;
  order.id = "o1";
  order.product = "p";
  order.lot = "l";
  order.doseKg = 12.0;
  order.batches = batches;
  order.totalKg = totalKg;
  order.tolerance = tolerance;
  return order;
}

}  // namespace

// Lets the test tables carry the verdict as a column type. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(ormik::BatchVerdict)

class TstOrderProgress : public QObject {
  Q_OBJECT

 private slots:
  void verdicts_data() {
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("dose");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<BatchVerdict>("verdict");
    QTest::newRow("on the dose") << 12.0 << 12.0 << 0.05 << BatchVerdict::In;
    // Bounds belong to the band, though 12.05 - 12.00 is more than 0.05 in doubles.
    QTest::newRow("upper bound") << 12.05 << 12.0 << 0.05 << BatchVerdict::In;
    QTest::newRow("lower bound") << 11.95 << 12.0 << 0.05 << BatchVerdict::In;
    // Only 0.001 kg past the bound and already over: whatever slack absorbs the error of doubles
    // must stay below a gram.
    QTest::newRow("a gram over") << 12.051 << 12.0 << 0.05 << BatchVerdict::Over;
    QTest::newRow("a gram under") << 11.949 << 12.0 << 0.05 << BatchVerdict::Under;
    // With zero tolerance the band is the dose alone, and that still counts as in.
    QTest::newRow("no tolerance, exact") << 35.5 << 35.5 << 0.0 << BatchVerdict::In;
    QTest::newRow("no tolerance, off") << 35.51 << 35.5 << 0.0 << BatchVerdict::Over;
    // 0.5 % of 120 kg is 0.6 kg, so 120.6 lies exactly on the upper bound.
    QTest::newRow("from percent") << 120.6 << 120.0
                                  << Tolerance{Tolerance::Unit::Percent, 0.5}.KgAt(120.0)
                                  << BatchVerdict::In;
  }
  void verdicts() {
    QFETCH(double, net);
    QFETCH(double, dose);
    QFETCH(double, tolerance);
    QFETCH(BatchVerdict, verdict);
    QCOMPARE(JudgeBatch(net, dose, tolerance), verdict);
    // Names and verdicts must convert both ways, since a verdict is stored by its name and read
    // back from it.
    QCOMPARE(VerdictFromName(VerdictName(verdict)), std::optional<BatchVerdict>(verdict));
  }

  // Three batches of 12 ± 0,05 given 12,02, 12,10 and 11,99: in, over, in.
  void anOrderOfBatches() {
    OrderProgress progress(Order(3, std::nullopt));
    const OrderBatchCount first = progress.Count(12.02, false);
    QCOMPARE(first.number, std::int64_t{1});
    QCOMPARE(first.verdict, std::optional<BatchVerdict>(BatchVerdict::In));
    QVERIFY(!first.completesOrder);
    // 12.10 is past 12.05, yet the batch takes its number and brings the order nearer its end like
    // any other.
    const OrderBatchCount second = progress.Count(12.10, false);
    QCOMPARE(second.verdict, std::optional<BatchVerdict>(BatchVerdict::Over));
    QCOMPARE(progress.NumberText(second.number), QStringLiteral("2 из 3").toStdString());
    const OrderBatchCount third = progress.Count(11.99, false);
    QCOMPARE(third.verdict, std::optional<BatchVerdict>(BatchVerdict::In));
    // The third of three planned batches ends the order, even though one of them was out of
    // tolerance.
    QVERIFY(third.completesOrder);
    QVERIFY(progress.Complete());
    QCOMPARE(progress.batchesDone(), std::int64_t{3});
    QCOMPARE(progress.inTolerance(), std::int64_t{2});
    QCOMPARE(progress.outOfTolerance(), std::int64_t{1});
    // 12.02 + 12.10 + 11.99 = 36.11; compared in whole grams because a sum of doubles may miss the
    // decimal value by a hair.
    QCOMPARE(std::llround(progress.kgDone() * 1000), 36110LL);
  }

  // A batch after a gap may be several batches: it counts toward the kilograms and the
  // batches, but has no verdict and is neither in nor out of tolerance.
  void flaggedBatchesCountButAreNotJudged() {
    OrderProgress progress(Order(2, std::nullopt));
    // 11.0 is under the band, so this batch is the single one judged below, and it leaves a
    // verdict that the flagged batch must clear.
    progress.Count(11.0, false);
    const OrderBatchCount flagged = progress.Count(24.0, true);
    QVERIFY(!flagged.verdict);
    // The last verdict is emptied, not left at that of the batch before.
    QVERIFY(!progress.lastVerdict());
    QVERIFY(flagged.completesOrder);
    QCOMPARE(progress.inTolerance() + progress.outOfTolerance(), std::int64_t{1});
    // Whole kilograms add up exactly in doubles, so no rounding is needed here.
    QCOMPARE(progress.kgDone(), 35.0);
  }

  // By kilograms: done once within one batch's tolerance of the total, numbered alone.
  void anOrderOfKilograms_data() {
    QTest::addColumn<QList<double>>("nets");
    QTest::addColumn<int>("completeAfter");  // 0: not complete
    // 35.96 kg in all; the order is done from 36 - 0.05 = 35.95 on.
    QTest::newRow("just under, within tolerance") << QList<double>{12.0, 12.0, 11.96} << 3;
    // 35.9 kg falls short of 35.95, so the order stays open.
    QTest::newRow("below the tolerance") << QList<double>{12.0, 12.0, 11.9} << 0;
    QTest::newRow("over the total") << QList<double>{12.0, 12.0, 12.5} << 3;
    // 30 + 6 reaches 36 after two batches: the sum decides, not how many batches of 12 would fit.
    QTest::newRow("reached early by a large batch") << QList<double>{30.0, 6.0} << 2;
  }
  void anOrderOfKilograms() {
    QFETCH(QList<double>, nets);
    QFETCH(int, completeAfter);
    OrderProgress progress(Order(std::nullopt, 36.0));
    int completedAt = 0;
    for (int i = 0; i < nets.size(); ++i) {
      const OrderBatchCount counted = progress.Count(nets[i], false);
      // Keeps the first batch that completes the order; 0 means none did.
      if (counted.completesOrder && !completedAt) completedAt = i + 1;
    }
    QCOMPARE(completedAt, completeAfter);
    // Without a planned number of batches there is no "из" part to show.
    QCOMPARE(progress.NumberText(2), std::string("2"));
  }

  void toleranceAlarmText_data() {
    QTest::addColumn<double>("net");
    QTest::addColumn<int>("netPlaces");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<QString>("text");
    // Net and dose each have their own number of places: 12.1 with three is shown as 12,100, the
    // dose with two as 12,00.
    QTest::newRow("in kilograms") << 12.1 << 3 << 0.05
                                  << "Партия 3 вне допуска: 12,100 кг при дозе 12,00 ± 0,05";
    // 0,4 % of 12 kg is 0,048 kg: shown whole, not rounded to the dose's places.
    QTest::newRow("from a percentage")
        << 11.9 << 2 << 0.048 << "Партия 3 вне допуска: 11,90 кг при дозе 12,00 ± 0,048";
  }
  void toleranceAlarmText() {
    QFETCH(double, net);
    QFETCH(int, netPlaces);
    QFETCH(double, tolerance);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(ToleranceAlarmText(3, net, netPlaces, 12.0, 2, tolerance)),
             text);
  }

  // An order starts only on a scale that answers, is not dosing and runs no other order;
  // Доза is written only when the controller does not already hold the dose.
  void startingAnOrder_data() {
    QTest::addColumn<QString>("running");
    QTest::addColumn<bool>("linkUp");
    QTest::addColumn<bool>("dosing");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("doseRead");  // < 0: not read
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("refusal");
    // The field holds five digits without the comma: 12.00 at two places is 1200, padded to 01200.
    // The controller holds 10, so it must be written.
    QTest::newRow("Доза written") << "" << true << false << 2 << 10.0 << "01200"
                                  << "";
    // A dose not read yet cannot be taken as equal, so it is written as well.
    QTest::newRow("Доза not read yet") << "" << true << false << 2 << -1.0 << "01200"
                                       << "";
    // Field and refusal both empty: the order may start and there is nothing to write.
    QTest::newRow("Доза holds it") << "" << true << false << 2 << 12.0 << ""
                                   << "";
    QTest::newRow("another order runs") << "O-7" << true << false << 2 << 12.0 << ""
                                        << "Заказ не начат: уже идёт заказ «O-7»";
    QTest::newRow("no link") << "" << false << false << 2 << 12.0 << ""
                             << "Заказ не начат: нет связи с контроллером";
    QTest::newRow("dosing") << "" << true << true << 2 << 12.0 << ""
                            << "Заказ не начат: идёт дозирование";
    // Without the place of the comma, 12 kg cannot be turned into digits, so the start is refused.
    QTest::newRow("no comma yet") << "" << true << false << -1 << -1.0 << ""
                                  << "Заказ не начат: место запятой в Дозе ещё не известно";
    QTest::newRow("a whole field") << "" << true << false << 0 << 10.0 << "00012"
                                   << "";
  }
  void startingAnOrder() {
    QFETCH(QString, running);
    QFETCH(bool, linkUp);
    QFETCH(bool, dosing);
    QFETCH(int, decimals);
    QFETCH(double, doseRead);
    QFETCH(QString, field);
    QFETCH(QString, refusal);
    OrderStartConditions now;
    now.runningOrderId = running.toStdString();
    now.linkUp = linkUp;
    now.dosing = dosing;
    // Negative numbers in the table stand for values not known; they leave the optional empty
    // instead of passing on as a number.
    if (decimals >= 0) now.doseDecimals = decimals;
    if (doseRead >= 0) now.doseRead = doseRead;
    const OrderStartPlan plan = PlanOrderStart(Order(3, std::nullopt), now);
    QCOMPARE(QString::fromStdString(plan.doseField), field);
    QVERIFY2(QString::fromStdString(plan.refusal).startsWith(refusal), plan.refusal.c_str());
    // Every text starts with an empty one, so the check above proves nothing for rows without a
    // refusal; this one does.
    QCOMPARE(plan.refusal.empty(), refusal.isEmpty());
  }

  void doseAsTheField_data() {
    QTest::addColumn<double>("dose");
    QTest::addColumn<int>("decimals");  // -1: not known yet
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("error");
    // The dose is multiplied by 10 to the power of the places and padded with zeros: 12 × 100 =
    // 1200, so 01200.
    QTest::newRow("12 kg, two places") << 12.0 << 2 << "01200"
                                       << "";
    QTest::newRow("12,5 kg, two places") << 12.5 << 2 << "01250"
                                         << "";
    QTest::newRow("12,02 kg, three places") << 12.02 << 3 << "12020"
                                            << "";
    QTest::newRow("500 kg, whole") << 500.0 << 0 << "00500"
                                   << "";
    // The largest dose that fits with two places: all five digits are nines.
    QTest::newRow("999,99 kg, two places") << 999.99 << 2 << "99999"
                                           << "";
    // 12.005 × 100 = 1200.5 is no whole number. Rounding it would make the controller weigh
    // another dose than the one ordered.
    QTest::newRow("a digit beyond the places") << 12.005 << 2 << ""
                                               << "доза 12.005 кг точнее поля Дозы";
    QTest::newRow("half a kilogram, whole") << 0.5 << 0 << ""
                                            << "доза 0.5 кг точнее поля Дозы";
    // 1000 × 100 = 100000 takes six digits.
    QTest::newRow("too large") << 1000.0 << 2 << ""
                               << "доза 1000 кг не помещается в пять цифр";
    QTest::newRow("comma not known") << 12.0 << -1 << ""
                                     << "место запятой в Дозе ещё не известно";
  }
  void doseAsTheField() {
    QFETCH(double, dose);
    QFETCH(int, decimals);
    QFETCH(QString, field);
    QFETCH(QString, error);
    const OrderDoseField got =
        DoseFieldFor(dose, decimals < 0 ? std::nullopt : std::optional<int>(decimals));
    QCOMPARE(QString::fromStdString(got.field), field);
    // startsWith would accept any message for an empty expected text, so a row without an error
    // checks that there is none.
    if (error.isEmpty()) {
      QVERIFY2(got.error.empty(), got.error.c_str());
    } else {
      QVERIFY2(QString::fromStdString(got.error).startsWith(error), got.error.c_str());
    }
  }
};

QTEST_APPLESS_MAIN(TstOrderProgress)
#include "tst_orderprogress.moc"

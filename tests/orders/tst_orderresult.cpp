// The result file of an ended order, as ERP reads it back: the order's own fields, how it
// ended, and each batch with its verdict, flags and chain hash.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "OrderResult.h"

using namespace ormik;

namespace {

// A completed order of three batches with one of each case: in, over and not judged. Tests that
// need another order change their own copy.
OrderResult ThreeBatches() {
  OrderResult result;
  result.order.id = "З-17";
  // The inner quotes must be escaped in the JSON for the text to come back unchanged.
  result.order.product = "Смесь \"М200\"";
  result.order.lot = "L-1";
  result.order.doseKg = 12.0;
  result.order.batches = 3;
  result.order.tolerance = {Tolerance::Unit::Kg, 0.05};
  result.order.customer = "ООО «Бетон»";
  result.status = OrderEnd::Completed;
  result.started = "2026-12-16T08:00:00+03:00";
  result.ended = "2026-12-16T08:30:00+03:00";
  result.startedBy = "ivanov";
  result.endedBy = "ivanov";
  result.stream = "s-1";
  // The seqs 41, 45 and 52 are not consecutive, so a batch's place in the list cannot pass for its
  // seq. The third batch weighs 11.99, which is inside the band, yet has no verdict: the result
  // must hand on the verdict it was given, not judge by the weight again.
  result.batches = {
      {41, "2026-12-16T08:05:00+03:00", 12.02, 2, BatchVerdict::In, false, false, "aa"},
      {45, "2026-12-16T08:10:00+03:00", 12.10, 2, BatchVerdict::Over, false, false, "bb"},
      {52, "2026-12-16T08:20:00+03:00", 11.99, 2, std::nullopt, true, true, "cc"},
  };
  return result;
}

// A parse error gives an empty object, so the checks after it fail; the warning shows the reason
// and the text itself.
QJsonObject Parsed(const std::string& json) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
  if (error.error != QJsonParseError::NoError) qWarning() << error.errorString() << json.c_str();
  return document.object();
}

}  // namespace

class TstOrderResult : public QObject {
  Q_OBJECT

 private slots:
  void theResultHoldsTheOrderAndEveryBatch() {
    const QJsonObject o = Parsed(OrderResultJson(ThreeBatches()));
    QCOMPARE(o.value("id").toString(), QStringLiteral("З-17"));
    QCOMPARE(o.value("product").toString(), QStringLiteral("Смесь \"М200\""));
    QCOMPARE(o.value("customer").toString(), QStringLiteral("ООО «Бетон»"));
    QCOMPARE(o.value("dose_kg").toDouble(), 12.0);
    QCOMPARE(o.value("batches_planned").toInt(), 3);
    // A plan by batches leaves the kilogram key out altogether, so a reader can tell the two kinds
    // of order by which key is present.
    QVERIFY(!o.contains("total_kg_planned"));
    QCOMPARE(o.value("tolerance_kg").toDouble(), 0.05);
    QCOMPARE(o.value("status").toString(), QStringLiteral("completed"));
    QCOMPARE(o.value("operator").toString(), QStringLiteral("ivanov"));
    // 12.02 + 12.10 + 11.99 = 36.11. The sum is made from the batches, as the fixture sets no
    // total, and includes the batch without a verdict. QCOMPARE allows doubles a tiny relative
    // difference.
    QCOMPARE(o.value("total_kg").toDouble(), 36.11);
    QCOMPARE(o.value("in_tolerance").toInt(), 1);
    QCOMPARE(o.value("out_of_tolerance").toInt(), 1);  // the flagged batch is neither
    QCOMPARE(o.value("stream").toString(), QStringLiteral("s-1"));
    const QJsonArray batches = o.value("batches").toArray();
    QCOMPARE(batches.size(), 3);
    QCOMPARE(batches[0].toObject().value("seq").toInt(), 41);
    QCOMPARE(batches[0].toObject().value("net_kg").toDouble(), 12.02);
    QCOMPARE(batches[0].toObject().value("verdict").toString(), QStringLiteral("in"));
    QCOMPARE(batches[0].toObject().value("flags").toArray().size(), 0);
    QCOMPARE(batches[1].toObject().value("verdict").toString(), QStringLiteral("over"));
    QCOMPARE(batches[1].toObject().value("hash").toString(), QStringLiteral("bb"));
    // isNull() is false for a missing key, so the verdict has to be there as an explicit null.
    QVERIFY(batches[2].toObject().value("verdict").isNull());
    // Arrays compare in order, so after_gap must come before unobserved. The extra parentheses
    // keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(batches[2].toObject().value("flags").toArray(),
             (QJsonArray{QStringLiteral("after_gap"), QStringLiteral("unobserved")}));
  }

  void anOrderInKilogramsKeepsWhatWasPlanned() {
    OrderResult result = ThreeBatches();
    // The plan by batches is cleared before one by kilograms is set, so that the order has only
    // one of them.
    result.order.batches.reset();
    result.order.totalKg = 36.0;
    // A percentage is written as given, 0.5 under tolerance_pct, and not turned into the 0.06 kg
    // it makes at a dose of 12.
    result.order.tolerance = {Tolerance::Unit::Percent, 0.5};
    result.status = OrderEnd::Closed;
    // An order closed before its first batch still gives a valid result, with a zero total and no
    // batches.
    result.batches.clear();
    const QJsonObject o = Parsed(OrderResultJson(result));
    QCOMPARE(o.value("total_kg_planned").toDouble(), 36.0);
    QVERIFY(!o.contains("batches_planned"));
    QCOMPARE(o.value("tolerance_pct").toDouble(), 0.5);
    QCOMPARE(o.value("status").toString(), QStringLiteral("closed"));
    QCOMPARE(o.value("total_kg").toDouble(), 0.0);
    QCOMPARE(o.value("batches").toArray().size(), 0);
  }
};

// OrderResultJson is called directly on values in memory, so the tests need no application object.
QTEST_APPLESS_MAIN(TstOrderResult)
#include "tst_orderresult.moc"

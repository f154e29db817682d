// The result file of an ended order, as ERP reads it back: the order's own fields, how it
// ended, and each batch with its verdict, flags and chain hash; a recipe order's components
// with what each was to get and got, and the batches under each.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "OrderJournalKit.h"
#include "OrderRecords.h"
#include "OrderResult.h"

using namespace ormik;

namespace {

// Filled in by hand rather than read from a journal, so the verdicts here are given, not worked
// out. It returns by value, and a test may change its own copy without touching another's.
OrderResult ThreeBatches() {
  OrderResult result;
  result.order.id = "З-17";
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
  // The third batch, 11.99 kg, lies within 12 ± 0.05 yet carries no verdict, because both its
  // flags are set. That makes one in, one out and one uncounted.
  result.batches = {
      {41, "2026-12-16T08:05:00+03:00", 12.02, 2, BatchVerdict::In, false, false, "aa"},
      {45, "2026-12-16T08:10:00+03:00", 12.10, 2, BatchVerdict::Over, false, false, "bb"},
      {52, "2026-12-16T08:20:00+03:00", 11.99, 2, std::nullopt, true, true, "cc"},
  };
  return result;
}

// A parse error is only warned about and gives an empty object. Checks for a missing key or a zero
// would hold on that too, so they mean something only beside checks of real values.
QJsonObject Parsed(const std::string& json) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
  if (error.error != QJsonParseError::NoError) qWarning() << error.errorString() << json.c_str();
  return document.object();
}

}  // namespace

// The slots share no state: each builds its own result, so any of them can be run alone.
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
    // Only totalKg was left unset, and an unset plan leaves its key out instead of writing null.
    QVERIFY(!o.contains("total_kg_planned"));
    QCOMPARE(o.value("tolerance_kg").toDouble(), 0.05);
    QCOMPARE(o.value("status").toString(), QStringLiteral("completed"));
    QCOMPARE(o.value("operator").toString(), QStringLiteral("ivanov"));
    // 12.02 + 12.10 + 11.99: the flagged batch has no verdict, but its weight still counts.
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
    // isNull() is false for a missing key, so this also requires that the verdict is written, as
    // null.
    QVERIFY(batches[2].toObject().value("verdict").isNull());
    // Arrays compare in order, so after_gap has to come before unobserved.
    QCOMPARE(batches[2].toObject().value("flags").toArray(),
             (QJsonArray{QStringLiteral("after_gap"), QStringLiteral("unobserved")}));
  }

  // A recipe order read back from its records: A in tolerance, B under, then in with its
  // correction; a component never reached is listed with nothing dosed and no verdict.
  void aRecipeOrdersComponentsWithTheirBatches() {
    // The order of calls matters: a batch belongs to the component of the dose write before it,
    // given as {run, component}.
    test::OrderJournalKit kit;
    kit.Start(test::TestRecipeOrder("З-9", 2, 1.0));
    kit.DoseWrite({1, 1}, 12.0);
    kit.Batch(12.02);
    kit.DoseWrite({1, 2}, 8.5);
    kit.Batch(8.0);  // under 8,5 ± 0,17
    // The correction asks for what is missing, 8.5 - 8.0 = 0.5, and its batch is added to the same
    // component.
    kit.DoseWrite({1, 2}, 0.5, true);
    kit.Batch(0.46);
    kit.DoseWrite({2, 1}, 12.0);
    kit.Batch(12.2);  // over: the operator goes on
    kit.Continue();
    // Closed before anything was written for {2, 2}, which leaves that component unreached.
    kit.End(OrderEnd::Closed);
    const std::optional<OrderResult> result = OrderResultFrom(kit.records, "З-9", "s-1");
    QVERIFY(result.has_value());
    const std::vector<ComponentResult> components = result->Components();
    // Listed run by run: index 0 is {1, 1}, 1 is {1, 2}, 2 is {2, 1} and 3 is {2, 2}.
    QCOMPARE(components.size(), std::size_t(4));  // made twice, two components each
    // 8.0 + 0.46. The verdict is on this sum: 8.46 is above 8.5 - 0.17 = 8.33, though the first
    // batch alone was under.
    QCOMPARE(components[1].actualKg, 8.46);
    QCOMPARE(components[1].verdict, std::optional<BatchVerdict>(BatchVerdict::In));
    QCOMPARE(components[1].batches.size(), std::size_t(2));
    QVERIFY(components[2].continued);
    QCOMPARE(components[2].verdict, std::optional<BatchVerdict>(BatchVerdict::Over));
    QVERIFY(components[3].batches.empty());
    QVERIFY(!components[3].verdict);

    const QJsonObject json = Parsed(OrderResultJson(*result));
    QCOMPARE(json.value("recipe").toString(), QStringLiteral("R-1"));
    // For a recipe this counts the runs planned, not the weighings: the batches array below has
    // four entries for two runs.
    QCOMPARE(json.value("batches_planned").toInt(), 2);
    QVERIFY(!json.contains("dose_kg"));
    QCOMPARE(json.value("batches").toArray().size(), 4);
    const QJsonArray list = json.value("components").toArray();
    QCOMPARE(list.size(), 4);
    const QJsonObject b = list[1].toObject();
    QCOMPARE(b.value("name").toString(), QStringLiteral("B"));
    QCOMPARE(b.value("target_kg").toDouble(), 8.5);
    QCOMPARE(b.value("tolerance_kg").toDouble(), 0.17);
    QCOMPARE(b.value("actual_kg").toDouble(), 8.46);
    // Actual minus target, 8.46 - 8.5, so a negative value means too little.
    QCOMPARE(b.value("deviation_kg").toDouble(), -0.04);
    QCOMPARE(b.value("verdict").toString(), QStringLiteral("in"));
    const QJsonArray bBatches = b.value("batches").toArray();
    QCOMPARE(bBatches.size(), 2);
    QVERIFY(!bBatches[0].toObject().value("correction").toBool());
    QVERIFY(bBatches[1].toObject().value("correction").toBool());
    QCOMPARE(bBatches[1].toObject().value("net_kg").toDouble(), 0.46);
    QCOMPARE(list[2].toObject().value("run").toInt(), 2);
    QVERIFY(list[2].toObject().value("continued").toBool());
    QVERIFY(list[3].toObject().value("verdict").isNull());
    QCOMPARE(list[3].toObject().value("batches").toArray().size(), 0);
  }

  void anOrderInKilogramsKeepsWhatWasPlanned() {
    OrderResult result = ThreeBatches();
    // The plan is in batches or in kilograms, and the one that is set decides which key is
    // written. The unit of the tolerance chooses between tolerance_kg and tolerance_pct in the
    // same way.
    result.order.batches.reset();
    result.order.totalKg = 36.0;
    result.order.tolerance = {Tolerance::Unit::Percent, 0.5};
    result.status = OrderEnd::Closed;
    // With nothing weighed the total has to be exactly zero, as the comparison of doubles is
    // relative and allows no margin around 0.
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

// No application object is made, as building and parsing JSON needs no event loop.
QTEST_APPLESS_MAIN(TstOrderResult)
#include "tst_orderresult.moc"

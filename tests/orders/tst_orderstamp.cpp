// Orders in the journal's stream: an order runs from its order_start record to its
// order_end one; batches between are stamped, numbered and judged; the last planned batch is
// followed by the order's end; after a restart the running order is taken up from the stored
// records, and what came meanwhile is held, then stamped.
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "JournalKinds.h"
#include "OrderRecords.h"
#include "OrderStamp.h"

using namespace ormik;

namespace {

struct Recorded : JournalSink {
  std::vector<JournalRecord> records;
  void Append(JournalRecord record) override { records.push_back(std::move(record)); }
};

struct Told : OrderObserver {
  std::vector<std::string> events;
  void OrderStarted(const OrderProgress& p) override {
    events.push_back("started " + p.order().id);
  }
  void OrderBatchCounted(const OrderProgress& p, const OrderBatchCount& c,
                         const JournalRecord&) override {
    events.push_back("batch " + p.NumberText(c.number) + " " +
                     (c.verdict ? VerdictName(*c.verdict) : std::string("-")));
  }
  void OrderEnded(const OrderProgress& p, OrderEnd status) override {
    events.push_back("ended " + p.order().id + " " + OrderEndName(status));
  }
  void OrderEndedBefore(const OrderProgress& p) override {
    events.push_back("ended before " + p.order().id);
  }
};

struct Operator : OperatorIdentitySource {
  OperatorIdentity Current() const override { return {"petrov", "Петров П.", "pc-1"}; }
};

ProductionOrder Order(const std::string& id) {
  ProductionOrder order;
  order.id = id;
  order.product = "Смесь";
  order.lot = "L-1";
  order.doseKg = 12.0;
  order.batches = 3;
  order.tolerance = {Tolerance::Unit::Kg, 0.05};
  return order;
}

JournalRecord Start(const std::string& id) {
  JournalRecord record;
  record.kind = kind::kOrderStart;
  record.fields = OrderStartFields(Order(id), id + ".json");
  return record;
}

JournalRecord Batch(double net, bool afterGap = false) {
  JournalRecord record;
  record.kind = kind::kBatch;
  record.at = {1'800'000'000'000, 3 * 3600};
  record.fields = {{"net_kg", net}, {"after_gap", afterGap}, {"unobserved", false}};
  return record;
}

JournalRecord Other() {
  JournalRecord record;
  record.kind = kind::kDosingStart;
  return record;
}

// Kinds, with each batch's order and verdict: "batch o1 2 over".
std::vector<std::string> Shown(const std::vector<JournalRecord>& records) {
  std::vector<std::string> shown;
  for (const JournalRecord& r : records) {
    std::string line = r.kind;
    if (r.kind == kind::kBatch && !r.Text("order").empty()) {
      line += " " + r.Text("order") + " " + std::to_string(*r.Integer("order_batch")) + " " +
              (r.Text("verdict").empty() ? "-" : r.Text("verdict"));
    }
    if (r.kind == kind::kOrderEnd) line += " " + r.Text("id") + " " + r.Text("status");
    shown.push_back(line);
  }
  return shown;
}

using Lines = std::vector<std::string>;

}  // namespace

class TstOrderStamp : public QObject {
  Q_OBJECT

 private slots:
  void batchesOfARunningOrderAreStampedAndTheLastEndsIt() {
    Recorded sink;
    Told told;
    Operator who;
    OrderStamp stamp(sink, told, who);
    stamp.Append(Batch(5.0));  // before any order: left as it is
    stamp.Append(Start("o1"));
    stamp.Append(Batch(12.02));
    stamp.Append(Other());
    stamp.Append(Batch(12.10));
    stamp.Append(Batch(30.0, true));  // after a gap: counted, not judged
    stamp.Append(Batch(12.0));        // the order is over
    QCOMPARE(Shown(sink.records),
             (Lines{"batch", "order_start", "batch o1 1 in", "dosing_start", "batch o1 2 over",
                    "batch o1 3 -", "order_end o1 completed", "batch"}));
    QCOMPARE(told.events, (Lines{"started o1", "batch 1 из 3 in", "batch 2 из 3 over",
                                 "batch 3 из 3 -", "ended o1 completed"}));
    const JournalRecord& stamped = sink.records[4];
    QCOMPARE(stamped.Text("product"), std::string("Смесь"));
    QCOMPARE(stamped.Text("lot"), std::string("L-1"));
    QCOMPARE(stamped.Integer("order_batches"), std::optional<std::int64_t>(3));
    const JournalRecord& end = sink.records[6];
    QCOMPARE(end.Integer("batches"), std::optional<std::int64_t>(3));
    QCOMPARE(end.Number("kg"), std::optional<double>(12.02 + 12.10 + 30.0));
    QCOMPARE(end.Integer("in_tolerance"), std::optional<std::int64_t>(1));
    QCOMPARE(end.Integer("out_of_tolerance"), std::optional<std::int64_t>(1));
    QCOMPARE(end.Text("user"), std::string("petrov"));
    QCOMPARE(end.at.utcMs, sink.records[5].at.utcMs);
    QVERIFY(!stamp.running());
  }

  // Closed by the operator: the order_end passes and what follows belongs to no order.
  void anOrderEndedByTheOperator() {
    Recorded sink;
    Told told;
    Operator who;
    OrderStamp stamp(sink, told, who);
    stamp.Append(Start("o1"));
    stamp.Append(Batch(12.0));
    JournalRecord close;
    close.kind = kind::kOrderEnd;
    close.fields = {{"id", std::string("o1")}, {"status", std::string("closed")}};
    stamp.Append(close);
    stamp.Append(Batch(12.0));
    QCOMPARE(Shown(sink.records),
             (Lines{"order_start", "batch o1 1 in", "order_end o1 closed", "batch"}));
    QCOMPARE(told.events.back(), std::string("ended o1 closed"));
  }

  // Killed after the first batch: the stored records give the order back; a batch that
  // came while the journal was being read is held, then counted as the second.
  void aRestartTakesUpTheRunningOrder() {
    Recorded before;
    Told toldBefore;
    Operator who;
    {
      OrderStamp stamp(before, toldBefore, who);
      stamp.Append(Start("o1"));
      stamp.Append(Batch(12.0));
    }
    Recorded sink;
    Told told;
    OrderStamp stamp(sink, told, who);
    stamp.Hold();
    stamp.Append(Batch(11.9));
    QVERIFY(sink.records.empty());
    stamp.Resume(before.records);
    stamp.Append(Batch(12.0));
    QCOMPARE(Shown(sink.records),
             (Lines{"batch o1 2 under", "batch o1 3 in", "order_end o1 completed"}));
    QCOMPARE(told.events.front(), std::string("started o1"));
  }

  // Stopped between an order's last batch and its end: the end is written at the restart.
  void anEndNotWrittenBeforeAKillIsWrittenAtTheRestart() {
    std::vector<JournalRecord> stored = {Start("o1")};
    for (int i = 0; i < 3; ++i) {
      JournalRecord batch = Batch(12.0);
      OrderProgress progress(Order("o1"));
      for (int j = 0; j <= i; ++j) progress.Count(12.0, false);
      StampBatch(batch, progress, {i + 1, BatchVerdict::In, i == 2});
      stored.push_back(batch);
    }
    Recorded sink;
    Told told;
    Operator who;
    OrderStamp stamp(sink, told, who);
    stamp.Hold();
    stamp.Resume(stored);
    QCOMPARE(Shown(sink.records), (Lines{"order_end o1 completed"}));
    QCOMPARE(sink.records[0].Integer("batches"), std::optional<std::int64_t>(3));
    QVERIFY(!stamp.running());
  }

  // The last order had ended before the restart: nothing runs, nothing is written, and the
  // program is told, so that a result a kill kept from being written is written now.
  void anOrderEndedBeforeTheRestartIsToldOnce() {
    std::vector<JournalRecord> stored;
    {
      Recorded before;
      Told toldBefore;
      Operator who;
      OrderStamp stamp(before, toldBefore, who);
      stamp.Append(Start("o1"));
      stamp.Append(Batch(12.0));
      stamp.Append(Batch(12.0));
      stamp.Append(Batch(12.0));
      stored = before.records;
    }
    QCOMPARE(Shown(stored).back(), std::string("order_end o1 completed"));
    Recorded sink;
    Told told;
    Operator who;
    OrderStamp stamp(sink, told, who);
    stamp.Hold();
    stamp.Resume(stored);
    stamp.Append(Batch(12.0));
    QCOMPARE(told.events, std::vector<std::string>{"ended before o1"});
    QCOMPARE(Shown(sink.records), (Lines{"batch"}));
    QVERIFY(!stamp.running());
  }

  // The result file is made from the stored records alone: the order's own batches with
  // their seqs and hashes, whoever started and ended it.
  void theResultComesFromTheStoredRecords() {
    Recorded sink;
    Told told;
    Operator who;
    OrderStamp stamp(sink, told, who);
    JournalRecord start = Start("o1");
    start.fields.push_back({"user", std::string("ivanov")});
    stamp.Append(start);
    stamp.Append(Batch(12.02));
    stamp.Append(Batch(12.10));
    stamp.Append(Batch(11.99));
    stamp.Append(Batch(5.0));  // after the order
    std::int64_t seq = 0;
    for (JournalRecord& r : sink.records) {
      r.seq = ++seq;
      r.hash = "h" + std::to_string(seq);
    }
    const std::optional<OrderResult> result = OrderResultFrom(sink.records, "o1", "s-1");
    QVERIFY(result.has_value());
    QCOMPARE(result->status, OrderEnd::Completed);
    QCOMPARE(result->startedBy, std::string("ivanov"));
    QCOMPARE(result->endedBy, std::string("petrov"));
    QCOMPARE(result->stream, std::string("s-1"));
    QCOMPARE(result->batches.size(), std::size_t{3});
    QCOMPARE(result->batches[1].seq, std::int64_t{3});
    QCOMPARE(result->batches[1].hash, std::string("h3"));
    QCOMPARE(result->batches[1].verdict, std::optional<BatchVerdict>(BatchVerdict::Over));
    QCOMPARE(result->InTolerance(), std::int64_t{2});
    // Without its end, there is no result yet.
    sink.records.pop_back();
    sink.records.pop_back();
    QVERIFY(!OrderResultFrom(sink.records, "o1", "s-1"));
    QVERIFY(!OrderResultFrom(sink.records, "o2", "s-1"));
  }

  // What a plain order's start wrote as Доза and how the controller answered: followed as it
  // passes, the same when read back after a restart, and said in the result.
  void theStartsDozaAnswerIsKept_data() {
    QTest::addColumn<int>("written");  // 0: Доза held the dose; 1: "01200"; -1: an older start
    QTest::addColumn<int>("answer");   // 0: none; 1: confirmed; -1: not confirmed
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("confirmed");  // the result's dose_confirmed
    QTest::addColumn<QString>("why");        // its dose_unconfirmed
    QTest::newRow("Доза held the dose") << 0 << 0 << int(StartDose::Held) << "true"
                                        << "";
    QTest::newRow("written and confirmed") << 1 << 1 << int(StartDose::Confirmed) << "true"
                                           << "";
    QTest::newRow("written, not confirmed")
        << 1 << -1 << int(StartDose::Unconfirmed) << "false"
        << "запись Дозы не ушла: её место в очереди заняла команда «Пуск»";
    QTest::newRow("written, no answer before the end")
        << 1 << 0 << int(StartDose::Awaited) << "false"
        << "подтверждения до конца заказа не было";
    QTest::newRow("an order started before it was journaled")
        << -1 << 0 << int(StartDose::Unknown) << "null"
        << "";
  }
  void theStartsDozaAnswerIsKept() {
    QFETCH(int, written);
    QFETCH(int, answer);
    ProductionOrder order = Order("o1");
    if (written >= 0) order.startDoseField = written ? "01200" : "";
    JournalRecord start;
    start.kind = kind::kOrderStart;
    start.fields = OrderStartFields(order, "o1.json");
    if (written < 0) start.fields.pop_back();  // older records have no dose_field
    Recorded sink;
    Told told;
    Operator who;
    OrderStamp stamp(sink, told, who);
    stamp.Append(start);
    if (answer != 0) {
      JournalRecord dose;
      dose.kind = kind::kOrderDose;
      dose.fields = OrderDoseFields(
          order, 2, answer > 0,
          answer > 0 ? std::string()
                     : "запись Дозы не ушла: её место в очереди заняла команда «Пуск»");
      stamp.Append(dose);
    }
    QFETCH(int, state);
    QCOMPARE(int(stamp.running()->startDose().state), state);
    stamp.Append(Batch(12.0));

    // Killed here: the stored records give the same answer back.
    OrderStamp after(sink, told, who);
    after.Hold();
    after.Resume(sink.records);
    QCOMPARE(int(after.running()->startDose().state), state);

    stamp.Append(Batch(12.0));
    stamp.Append(Batch(12.0));
    const std::optional<OrderResult> result = OrderResultFrom(sink.records, "o1", "s-1");
    QVERIFY(result);
    const QJsonObject json =
        QJsonDocument::fromJson(QByteArray::fromStdString(OrderResultJson(*result))).object();
    QFETCH(QString, confirmed);
    const QJsonValue value = json.value("dose_confirmed");
    QCOMPARE(value.isNull()   ? QStringLiteral("null")
             : value.toBool() ? QStringLiteral("true")
                              : QStringLiteral("false"),
             confirmed);
    QFETCH(QString, why);
    QCOMPARE(json.value("dose_unconfirmed").toString(), why);
  }

  // A journal that cannot be read back does not hold records without bound.
  void heldRecordsAreBounded() {
    Recorded sink;
    Told told;
    Operator who;
    OrderStamp stamp(sink, told, who);
    stamp.Hold();
    for (std::size_t i = 0; i < OrderStamp::kMaxHeld; ++i) stamp.Append(Other());
    QVERIFY(sink.records.empty());
    stamp.Append(Other());
    QCOMPARE(sink.records.size(), OrderStamp::kMaxHeld + 1);
  }
};

QTEST_APPLESS_MAIN(TstOrderStamp)
#include "tst_orderstamp.moc"

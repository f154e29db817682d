// What the overview reads of the consoles' payloads: each one the console publishes reads
// back to what it said (made by the publisher's own code); anything else changes nothing.
#include <QTest>

#include "JournalJson.h"
#include "LivePayloads.h"
#include "Payloads.h"

using namespace ormik;

class TstLivePayloads : public QObject {
  Q_OBJECT

 private slots:
  void theStateReadsBackAsPublished() {
    ScaleState state;
    state.weightKg = 12.345;
    state.sumKg = 1000.25;
    state.dose = 12.0;
    state.dosing = true;
    state.confirmed = true;
    state.alarm = ScaleState::Alarm{3, "Не открыта ВЫПУСКНАЯ заслонка"};
    ProductionOrder order;
    order.id = "З-17";
    order.product = "Цемент \"М500\"";
    order.lot = "L-17";
    order.doseKg = 12.0;
    order.batches = 3;
    order.tolerance = {Tolerance::Unit::Kg, 0.05};
    OrderProgress running(order);
    running.Count(12.02, false);
    running.Count(12.10, false);
    const WallTime at{1797310805100, 3 * 3600};
    const std::string payload = StatePayload(state, at, running);
    const std::optional<StateUpdate> read = ReadStatePayload(QByteArray::fromStdString(payload));
    QVERIFY(read);
    QCOMPARE(read->state.weightKg, state.weightKg);
    QCOMPARE(read->state.sumKg, state.sumKg);
    QVERIFY(!read->state.totalT);
    QCOMPARE(read->state.dose, state.dose);
    QVERIFY(read->state.dosing);
    QVERIFY(read->state.confirmed);
    QVERIFY(read->state.alarm == state.alarm);
    QVERIFY(read->order);
    QCOMPARE(read->order->id, order.id);
    QCOMPARE(read->order->product, order.product);
    QCOMPARE(read->order->batchesDone, std::int64_t{2});
    QCOMPARE(read->order->batchesPlanned, std::optional<std::int64_t>(3));
    QCOMPARE(read->order->kgDone, 24.12);
    QCOMPARE(read->order->kgPlanned, 36.0);
    QCOMPARE(read->order->outOfTolerance, std::int64_t{1});
    QVERIFY(read->at);
    QCOMPARE(read->at->utcMs, at.utcMs);
    QCOMPARE(read->at->utcOffsetS, at.utcOffsetS);
    // No order, no alarm: none read.
    state.alarm.reset();
    const auto idle = ReadStatePayload(QByteArray::fromStdString(StatePayload(state, at)));
    QVERIFY(idle && !idle->order && !idle->state.alarm);
  }

  void anEventReadsBackAsTheJournalHasIt() {
    JournalRecord batch{42,
                        {1797310805100, 3 * 3600},
                        "batch",
                        {{"net_kg", 12.1},
                         {"sum_after_kg", std::int64_t{1200}},
                         {"after_gap", false},
                         {"dose", std::string("12,00")},
                         {"residual", JournalValue{}},
                         {"decimals", std::int64_t{2}},
                         {"product", std::string("Смесь «Ц»; \\ \"fields\":{\"net_kg\":1}")}},
                        {}};
    const std::string fields = FieldsToJson(batch.fields);
    const std::string payload =
        EventPayload("5f0c2e", batch.seq, batch.at, batch.kind, fields, std::string(64, 'a'));
    const std::optional<EventUpdate> read = ReadEventPayload(QByteArray::fromStdString(payload));
    QVERIFY(read);
    QCOMPARE(read->stream, std::string("5f0c2e"));
    QCOMPARE(read->record.seq, batch.seq);
    QCOMPARE(read->record.kind, batch.kind);
    QCOMPARE(read->record.at.utcMs, batch.at.utcMs);
    QCOMPARE(read->record.at.utcOffsetS, batch.at.utcOffsetS);
    QCOMPARE(read->record.hash, std::string(64, 'a'));
    // The journal's meaning applies unchanged: the same fields, the same types.
    QCOMPARE(FieldsToJson(read->record.fields), fields);
    QCOMPARE(read->record.Number("net_kg"), std::optional<double>(12.1));
    QCOMPARE(read->record.Integer("decimals"), std::optional<std::int64_t>(2));
  }

  void theLinkAndTheStatus() {
    const auto link =
        ReadLinkPayload(QByteArray::fromStdString(LinkPayload("no_device", "Нет устройства")));
    QVERIFY(link);
    QCOMPARE(link->state, std::string("no_device"));
    QCOMPARE(link->text, std::string("Нет устройства"));
    QCOMPARE(ReadStatusPayload("online"), std::optional<bool>(true));
    QCOMPARE(ReadStatusPayload("offline"), std::optional<bool>(false));
    QCOMPARE(ReadStatusPayload("Online"), std::optional<bool>());
  }

  void whatNoConsolePublishesIsNotRead_data() {
    QTest::addColumn<int>("leaf");
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("state not JSON") << 0 << QByteArray("{\"weight_kg\":");
    QTest::newRow("state an array") << 0 << QByteArray("[1,2]");
    QTest::newRow("state without confirmed") << 0 << QByteArray("{\"weight_kg\":1}");
    QTest::newRow("link without state") << 1 << QByteArray("{\"text\":\"x\"}");
    QTest::newRow("link a number") << 1 << QByteArray("{\"state\":3}");
    QTest::newRow("event without stream")
        << 2
        << QByteArray(R"({"seq":1,"kind":"batch","at":"2026-12-15T08:00:05.100+03:00",)"
                      R"("utc_ms":1,"fields":{}})");
    QTest::newRow("event seq 0")
        << 2
        << QByteArray(R"({"stream":"a","seq":0,"kind":"batch",)"
                      R"("at":"2026-12-15T08:00:05.100+03:00","utc_ms":1,"fields":{}})");
    QTest::newRow("event seq past 64 bits")
        << 2
        << QByteArray(R"({"stream":"a","seq":1e300,"kind":"batch",)"
                      R"("at":"2026-12-15T08:00:05.100+03:00","utc_ms":1,"fields":{}})");
    QTest::newRow("event seq a fraction")
        << 2
        << QByteArray(R"({"stream":"a","seq":1.5,"kind":"batch",)"
                      R"("at":"2026-12-15T08:00:05.100+03:00","utc_ms":1,"fields":{}})");
    QTest::newRow("event utc_ms past 64 bits")
        << 2
        << QByteArray(R"({"stream":"a","seq":1,"kind":"batch",)"
                      R"("at":"2026-12-15T08:00:05.100+03:00","utc_ms":-1e30,"fields":{}})");
    QTest::newRow("event bad time")
        << 2
        << QByteArray(R"({"stream":"a","seq":1,"kind":"batch","at":"вчера","utc_ms":1,)"
                      R"("fields":{}})");
    QTest::newRow("event nested fields")
        << 2
        << QByteArray(R"({"stream":"a","seq":1,"kind":"batch",)"
                      R"("at":"2026-12-15T08:00:05.100+03:00","utc_ms":1,)"
                      R"("fields":{"net_kg":{"x":1}}})");
    QTest::newRow("event fields an array")
        << 2
        << QByteArray(R"({"stream":"a","seq":1,"kind":"batch",)"
                      R"("at":"2026-12-15T08:00:05.100+03:00","utc_ms":1,"fields":[]})");
  }
  void whatNoConsolePublishesIsNotRead() {
    QFETCH(int, leaf);
    QFETCH(QByteArray, payload);
    switch (leaf) {
      case 0:
        QVERIFY(!ReadStatePayload(payload));
        break;
      case 1:
        QVERIFY(!ReadLinkPayload(payload));
        break;
      default:
        QVERIFY(!ReadEventPayload(payload));
        break;
    }
  }

  // A text from outside is kept to a line's length.
  void longTextsAreCut() {
    const std::string payload = LinkPayload("open", std::string(100000, 'x'));
    const auto link = ReadLinkPayload(QByteArray::fromStdString(payload));
    QVERIFY(link);
    QVERIFY(link->text.size() <= 512);
  }
};

QTEST_APPLESS_MAIN(TstLivePayloads)
#include "tst_livepayloads.moc"

// The plant overview's tiles from what the broker and the plant database said, either
// missing or silent, and the overview that keeps both: plain values, no Qt widgets.
#include <QTest>

#include "JournalTime.h"
#include "LiveScale.h"
#include "PlantOverview.h"
#include "PlantTile.h"

using namespace ormik;

namespace {

// The offset is in seconds, while the times are UTC milliseconds: kMorningMs is 05:00:05 UTC, and
// these 10800 seconds make it the 08:00:05 the expected texts show.
constexpr std::int32_t kMoscow = 3 * 3600;
// 15.12.2026 08:00:05 in Moscow.
constexpr std::int64_t kMorningMs = 1797310805000;

WallTime At(std::int64_t ms) {
  return {ms, kMoscow};
}

// The two fixed decimals matter to the expected texts: a net of 12.02 is shown as 12,02, and the
// tile writes other kilograms in the same places. Fields in more are appended after them; a batch
// with neither an order nor a verdict reads "вне заказа".
JournalRecord Batch(std::int64_t seq, std::int64_t ms, double net,
                    std::vector<JournalField> more = {}) {
  JournalRecord r{seq, At(ms), "batch", {{"net_kg", net}, {"decimals", std::int64_t{2}}}, {}};
  for (JournalField& f : more) r.fields.push_back(std::move(f));
  return r;
}

// The product here is deliberately shorter than the running order's in the database test, so a
// text with "Цемент М500" can have come from the order alone and not from the last batch.
JournalRecord OrderBatch(std::int64_t seq, std::int64_t ms, double net, const char* verdict) {
  return Batch(seq, ms, net,
               {{"order", std::string("З-17")},
                {"product", std::string("Цемент")},
                {"verdict", std::string(verdict)}});
}

// A scale with nothing wrong: online, port open, state confirmed. The tests start from it and
// change one thing, so a difference in the tile has one cause. It has no last batch, and its
// weight is then written with three places.
LiveScale Online(double weight, bool dosing = false) {
  LiveScale live;
  live.presence = LiveScale::Presence::Online;
  live.linkState = "open";
  live.linkText = "Порт /dev/ttyUSB0";
  live.hasState = true;
  live.state.weightKg = weight;
  live.state.dosing = dosing;
  live.state.confirmed = true;
  live.stateAt = At(kMorningMs);
  return live;
}

// One stream with no problem set. The order is known but absent, which means that none is running.
// The stream id 5f0c is the one the overview test's events carry, so their seqs are measured
// against this headSeq.
DbScale InDb(std::int64_t headSeq, std::int64_t lastSeenMs) {
  DbScale db;
  db.name = "line1";
  DbStream s;
  s.stream = "5f0c";
  s.host = "PC-1";
  s.port = "/dev/ttyUSB0";
  s.firstSeenMs = kMorningMs - 86400000;
  s.lastSeenMs = lastSeenMs;
  s.headSeq = headSeq;
  db.streams.push_back(s);
  db.orderKnown = true;
  return db;
}

// The flags go in the order MQTT given, MQTT connected, database given, database read. The braced
// values in the tests below depend on it: {true, false, true, false} is both sources given and
// neither reachable.
PlantSources Both() {
  return {true, true, true, true};
}

}  // namespace

// Lets the test tables hold a Health in a column and QFETCH take it back out. The macro has to
// stand outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(ormik::Health)

class TstPlantTile : public QObject {
  Q_OBJECT

 private slots:
  // What the tile says of the scale's state and weight, and whether it is live.
  void theStateIsLiveOnlyWhileTheConsoleIs_data() {
    // The variant picks the case of the switch in the test function, so a row's number and its
    // case must be changed together. Variant 0 has no case: it differs by the dosing flag given to
    // Online.
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("fresh");
    QTest::addColumn<QString>("alarm");
    QTest::addColumn<QString>("mqtt");
    QTest::addColumn<ormik::Health>("mqttHealth");
    QTest::addColumn<QString>("link");
    QTest::addColumn<ormik::Health>("linkHealth");
    QTest::newRow("dosing") << 0 << "Дозирование" << true << ""
                            << "MQTT: в сети" << Health::Good << "Связь: Порт /dev/ttyUSB0"
                            << Health::Good;
    // An unconfirmed state keeps its word, "Ожидание", but is not fresh. So fresh and the word are
    // checked apart: rows 1 to 3 all have a word, and rows 1 and 2 are not fresh.
    QTest::newRow("not confirmed")
        << 1 << "Ожидание" << false << ""
        << "MQTT: в сети" << Health::Good << "Связь: Порт /dev/ttyUSB0" << Health::Good;
    QTest::newRow("no device") << 2 << "Нет связи" << false << ""
                               << "MQTT: в сети" << Health::Good
                               << "Связь: нет устройства /dev/ttyUSB0" << Health::Bad;
    // Alarm 8 reads as a lost link, not as "Авария", although the port is open and the link line
    // stays good. The state itself is still fresh, unlike in the row above, where the device is
    // missing.
    QTest::newRow("no reply") << 3 << "Нет связи" << true << "ОШИБКА при ПРИЕМЕ"
                              << "MQTT: в сети" << Health::Good << "Связь: Порт /dev/ttyUSB0"
                              << Health::Good;
    QTest::newRow("flap alarm") << 4 << "Авария" << true << "Не закрыта ВЫПУСКНАЯ заслонка."
                                << "MQTT: в сети" << Health::Good << "Связь: Порт /dev/ttyUSB0"
                                << Health::Good;
    // Once the console is offline its last link text cannot be vouched for, so it moves into
    // brackets after "неизвестна", and the MQTT line gives the time of the last state, taken from
    // stateAt.
    QTest::newRow("console gone") << 5 << "Не в сети" << false << ""
                                  << "MQTT: консоль не в сети, данные от 15.12.2026 08:00:05"
                                  << Health::Bad << "Связь: неизвестна (Порт /dev/ttyUSB0)"
                                  << Health::Unknown;
    // The scale's own presence is still Online here; the lost broker outweighs it. Health is
    // Unknown rather than Bad, since nothing is known against the console itself.
    QTest::newRow("broker lost") << 6 << "Нет данных" << false << ""
                                 << "MQTT: нет связи с брокером" << Health::Unknown
                                 << "Связь: неизвестна (Порт /dev/ttyUSB0)" << Health::Unknown;
    // A missing status is not taken for offline: the state stays live with its word, and the MQTT
    // line alone carries the warning.
    QTest::newRow("no status yet") << 7 << "Ожидание" << true << ""
                                   << "MQTT: статус консоли не получен" << Health::Warning
                                   << "Связь: Порт /dev/ttyUSB0" << Health::Good;
  }
  void theStateIsLiveOnlyWhileTheConsoleIs() {
    QFETCH(int, variant);
    LiveScale live = Online(12.5, variant == 0);
    PlantSources sources = Both();
    switch (variant) {
      case 1:
        live.state.confirmed = false;
        break;
      case 2:
        live.linkState = "no_device";
        live.linkText = "нет устройства /dev/ttyUSB0";
        break;
      case 3:
        live.state.alarm = ScaleState::Alarm{8, "ОШИБКА при ПРИЕМЕ"};
        break;
      case 4:
        live.state.alarm = ScaleState::Alarm{1, "Не закрыта ВЫПУСКНАЯ заслонка."};
        break;
      case 5:
        live.presence = LiveScale::Presence::Offline;
        break;
      case 6:
        sources.mqttConnected = false;
        break;
      case 7:
        live.presence = LiveScale::Presence::Unknown;
        break;
    }
    // No database scale is given, so the checked texts come from the live side and the source
    // flags alone.
    const PlantTileView view = TileOf("line1", &live, nullptr, sources, 0);
    QFETCH(QString, state);
    QCOMPARE(QString::fromStdString(view.stateText), state);
    QFETCH(bool, fresh);
    QFETCH(QString, alarm);
    QFETCH(QString, mqtt);
    QFETCH(ormik::Health, mqttHealth);
    QFETCH(QString, link);
    QFETCH(ormik::Health, linkHealth);
    QCOMPARE(view.fresh, fresh);
    QCOMPARE(QString::fromStdString(view.alarmText), alarm);
    QCOMPARE(QString::fromStdString(view.mqtt.text), mqtt);
    QCOMPARE(view.mqtt.health, mqttHealth);
    QCOMPARE(QString::fromStdString(view.link.text), link);
    QCOMPARE(view.link.health, linkHealth);
    // A state that is not live has no word of its own: the tile shows it grey.
    QCOMPARE(view.word.has_value(), variant != 5 && variant != 6);
    // The last weight read stays in view, grey when not live.
    QCOMPARE(QString::fromStdString(view.weightText), QStringLiteral("12,500"));
  }

  // The database's line: the replication's health from the row the console keeps.
  void theDatabaseLineTellsTheReplication_data() {
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("text");
    QTest::addColumn<ormik::Health>("health");
    // The seq is grouped by thousands with a no-break space, 12345 giving 12 345. The escape takes
    // exactly four hex digits, so the 345 after it stays text.
    QTest::newRow("going on") << 0 << "База завода: передано по запись №12\u00a0345"
                              << Health::Good;
    QTest::newRow("diverged") << 1
                              << "База завода: передача журнала остановлена: расхождение журнала с "
                                 "базой завода, запись №17"
                              << Health::Bad;
    QTest::newRow("console silent")
        << 2 << "База завода: консоль не передаёт 5 мин" << Health::Warning;
    QTest::newRow("database down") << 3 << "База завода: нет связи с базой" << Health::Unknown;
    QTest::newRow("not given") << 4 << "База завода не задана" << Health::Unknown;
    QTest::newRow("scale not there") << 5 << "База завода: весов нет в базе" << Health::Warning;
    QTest::newRow("behind") << 6 << "База завода: отстаёт на 3 записи, 45 с" << Health::Warning;
    QTest::newRow("no records yet") << 7 << "База завода: записей ещё нет" << Health::Good;
  }
  void theDatabaseLineTellsTheReplication() {
    QFETCH(int, variant);
    QFETCH(QString, text);
    QFETCH(ormik::Health, health);
    // The database's own clock, given to TileOf as the present. A console's silence is this minus
    // the stream's lastSeenMs, both in the database's time.
    const std::int64_t dbNow = kMorningMs;
    // Seen 20 seconds ago, which still counts as going on, so the variants that leave the times
    // alone get no silence warning.
    DbScale db = InDb(12345, dbNow - 20000);
    PlantSources sources = Both();
    std::optional<ReplicationBacklog> backlog;
    // Points at db itself, so what the switch changes there reaches TileOf. Null stands for a
    // scale the database does not have, which is told apart from a database that cannot be read.
    const DbScale* shown = &db;
    switch (variant) {
      case 1:
        db.streams[0].problem =
            "передача журнала остановлена: расхождение журнала с базой завода, запись №17";
        break;
      case 2:
        // The silence comes to 300001 ms, a millisecond over five minutes, and is told in whole
        // minutes: 5 мин.
        db.streams[0].lastSeenMs = dbNow - 5 * 60 * 1000 - 1;
        break;
      case 3:
        sources.dbRead = false;
        break;
      case 4:
        sources.dbGiven = false;
        break;
      case 5:
        shown = nullptr;
        break;
      case 6:
        // The backlog is handed in ready made, 3 records and 45000 ms, told as 45 с. TileOf puts
        // it into words; how long it must last before it is told is tested on PlantOverview below.
        backlog = ReplicationBacklog{3, 45000};
        break;
      case 7:
        // A head of zero means that the stream has no records yet. That is good health, not a
        // fault, and no number is shown.
        db.streams[0].headSeq = 0;
        break;
    }
    const PlantTileView view = TileOf("line1", nullptr, shown, sources, dbNow, backlog);
    QCOMPARE(QString::fromStdString(view.db.text), text);
    QCOMPARE(view.db.health, health);
  }

  // With the database alone: its last batch and its order; nothing live, and said so.
  void theDatabaseAloneGivesTheBatchesAndTheOrder() {
    DbScale db = InDb(40, kMorningMs);
    // The batch's two decimals also set the places of the order's kilograms: 36.0 is expected as
    // 36,00 in the progress text below.
    db.lastBatch = OrderBatch(40, kMorningMs, 12.1, "over");
    OrderSnapshot order;
    order.id = "З-17";
    order.product = "Цемент М500";
    order.lot = "L-17";
    order.batchesDone = 2;
    order.batchesPlanned = 3;
    order.kgDone = 24.12;
    order.kgPlanned = 36.0;
    order.outOfTolerance = 1;
    db.order = order;
    // With the broker not given, the tile must say so in its state, MQTT and link lines instead of
    // reporting a lost connection.
    const PlantSources dbOnly{false, false, true, true};
    const PlantTileView view = TileOf("line1", nullptr, &db, dbOnly, kMorningMs);
    QCOMPARE(QString::fromStdString(view.stateText), QStringLiteral("Нет данных MQTT"));
    QVERIFY(!view.fresh);
    QCOMPARE(QString::fromStdString(view.weightText), QStringLiteral("—"));
    QCOMPARE(QString::fromStdString(view.place), QStringLiteral("PC-1, /dev/ttyUSB0"));
    QCOMPARE(QString::fromStdString(view.orderTitle), QStringLiteral("Заказ «З-17»"));
    QCOMPARE(QString::fromStdString(view.orderText),
             QStringLiteral("Цемент М500, партия продукта L-17"));
    // The order's kilograms in the places of its batches.
    QCOMPARE(QString::fromStdString(view.progressText),
             QStringLiteral("Партий 2 из 3 · 24,12 из 36,00 кг · вне допуска 1"));
    QCOMPARE(QString::fromStdString(view.lastBatchText),
             QStringLiteral("Последняя партия 12,10 кг, 15.12.2026 08:00:05"));
    QCOMPARE(QString::fromStdString(view.verdictText), QStringLiteral("перевес"));
    QCOMPARE(view.verdict, std::optional<BatchVerdict>(BatchVerdict::Over));
    QCOMPARE(QString::fromStdString(view.mqtt.text), QStringLiteral("MQTT не задан"));
    QCOMPARE(QString::fromStdString(view.link.text), QStringLiteral("Связь: нет данных без MQTT"));

    // No order running, and no batch yet: said, not left blank.
    db.order.reset();
    db.lastBatch.reset();
    // The order is still marked as known, so its absence is a fact: none is running.
    const PlantTileView idle = TileOf("line1", nullptr, &db, dbOnly, kMorningMs);
    QCOMPARE(QString::fromStdString(idle.orderTitle), QStringLiteral("Заказ не идёт"));
    QCOMPARE(QString::fromStdString(idle.lastBatchText), QStringLiteral("Партий ещё не было"));
    // With the order unknown, the same missing order must no longer be told as none running.
    db.orderKnown = false;
    QCOMPARE(QString::fromStdString(TileOf("line1", nullptr, &db, dbOnly, kMorningMs).orderTitle),
             QStringLiteral("Заказ: нет данных"));
  }

  // The newer of the two last batches is shown, in its own places; the weight in them too.
  void theNewerBatchAndItsPlacesAreShown() {
    LiveScale live = Online(7.45);
    // Newer than the database's batch by both seq and time, 41 against 40 and a minute later. It
    // has no order, so "вне заказа" shows that the verdict was taken from this batch too.
    live.lastBatch = Batch(41, kMorningMs + 60000, 12.02);
    DbScale db = InDb(40, kMorningMs);
    db.lastBatch = OrderBatch(40, kMorningMs, 12.1, "in");
    PlantTileView view = TileOf("line1", &live, &db, Both(), kMorningMs);
    QCOMPARE(QString::fromStdString(view.lastBatchText),
             QStringLiteral("Последняя партия 12,02 кг, 15.12.2026 08:01:05"));
    QCOMPARE(QString::fromStdString(view.verdictText), QStringLiteral("вне заказа"));
    QCOMPARE(QString::fromStdString(view.weightText), QStringLiteral("7,45"));
    // Now the live batch is the older one, and the database's verdict "in" has to win. The
    // after_gap mark would give another text if this batch were chosen by mistake.
    live.lastBatch = Batch(39, kMorningMs - 60000, 12.02, {{"after_gap", true}});
    view = TileOf("line1", &live, &db, Both(), kMorningMs);
    QCOMPARE(QString::fromStdString(view.verdictText), QStringLiteral("в допуске"));
    // The same mark on a newer batch is shown as "после перерыва", and the verdict is left empty
    // because the batch was not judged against a tolerance.
    live.lastBatch = Batch(42, kMorningMs + 60000, 12.02, {{"after_gap", true}});
    view = TileOf("line1", &live, &db, Both(), kMorningMs);
    QCOMPARE(QString::fromStdString(view.verdictText), QStringLiteral("после перерыва"));
    QVERIFY(!view.verdict);
    // A weight finer than the batches' places keeps its digits.
    live.state.weightKg = 7.455;
    QCOMPARE(QString::fromStdString(TileOf("line1", &live, &db, Both(), 0).weightText),
             QStringLiteral("7,455"));
  }

  // Rejected topics expect -1 and an empty scale. A name must be present, fill exactly one level
  // and hold no space, while dots, dashes and underscores are accepted.
  void topicsOfTheScalesTree_data() {
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<int>("leaf");  // -1: not the tree's
    QTest::newRow("state") << "ormik/line1-scale2/state"
                           << "line1-scale2" << int(LiveLeaf::State);
    QTest::newRow("status") << "ormik/vm-ttyUSB0/status"
                            << "vm-ttyUSB0" << int(LiveLeaf::Status);
    QTest::newRow("link") << "ormik/a.b_c/link"
                          << "a.b_c" << int(LiveLeaf::Link);
    QTest::newRow("event") << "ormik/a/event"
                           << "a" << int(LiveLeaf::Event);
    QTest::newRow("no name") << "ormik//state"
                             << "" << -1;
    QTest::newRow("deeper") << "ormik/a/b/state"
                            << "" << -1;
    QTest::newRow("other leaf") << "ormik/a/command"
                                << "" << -1;
    QTest::newRow("a name no console makes") << "ormik/a b/state"
                                             << "" << -1;
    QTest::newRow("other tree") << "plant/a/state"
                                << "" << -1;
    QTest::newRow("root only") << "ormik/"
                               << "" << -1;
  }
  void topicsOfTheScalesTree() {
    QFETCH(QString, topic);
    QFETCH(QString, scale);
    QFETCH(int, leaf);
    const std::optional<LiveTopic> parsed = ParseLiveTopic(topic.toStdString());
    QCOMPARE(parsed.has_value(), leaf >= 0);
    // Nothing was parsed, as the line above has just confirmed, so the fields must not be read.
    if (!parsed) return;
    QCOMPARE(QString::fromStdString(parsed->scale), scale);
    QCOMPARE(int(parsed->leaf), leaf);
  }

  // The overview keeps what each source said; the database behind the events is told only
  // when it stays behind, and no longer once it has caught up.
  void theBacklogIsToldWhenItLasts() {
    // The second argument of Database, Event and Tile is a running clock in milliseconds, apart
    // from the database's time in dbNowMs. The test passes made-up values, so it never waits.
    PlantOverview overview(Both());
    QVERIFY(overview.State("line1", {Online(1.0).state, std::nullopt, At(kMorningMs)}));
    QVERIFY(overview.Presence("line1", true));
    DbLook look;
    look.dbNowMs = kMorningMs;
    look.scales.push_back(InDb(10, kMorningMs));
    overview.Database(look, 0);
    // Seq 13 in the stream whose head in the database is 10: three records behind.
    EventUpdate event{"5f0c", Batch(13, kMorningMs, 12.0)};
    QVERIFY(overview.Event("line1", event, 1000));
    QVERIFY(!overview.Event("line1", event, 1500));  // a repeat moves nothing
    // The wait runs from the first event at 1000, not from its repeat at 1500. One millisecond
    // before the limit the line is still good, and at the limit the backlog is told with its age,
    // 30 с.
    QCOMPARE(overview.Tile("line1", 1000 + PlantOverview::kBacklogToldAfterMs - 1).db.health,
             Health::Good);
    const PlantTileView behind = overview.Tile("line1", 1000 + PlantOverview::kBacklogToldAfterMs);
    QCOMPARE(QString::fromStdString(behind.db.text),
             QStringLiteral("База завода: отстаёт на 3 записи, 30 с"));
    // The first 25 characters end after "кг", which leaves the batch's time out of the comparison.
    QCOMPARE(QString::fromStdString(behind.lastBatchText).left(25),
             QStringLiteral("Последняя партия 12,00 кг"));
    // Caught up: good again.
    look.scales[0] = InDb(13, kMorningMs);
    // The look brings the head to 13, level with the event, so the backlog ends and does not
    // return however much later the tile is asked for.
    overview.Database(look, 40000);
    QCOMPARE(overview.Tile("line1", 90000).db.health, Health::Good);
    // A journal begun afresh is another stream: its seqs start again, and count.
    QVERIFY(overview.Event("line1", {"77aa", Batch(1, kMorningMs + 5000, 3.0)}, 91000));
    // This is 109 seconds after the event of stream 77aa, which the last look did not hold, and
    // still no backlog is told.
    QCOMPARE(overview.Tile("line1", 200000).db.health, Health::Good);
    QCOMPARE(QString::fromStdString(overview.Tile("line1", 200000).lastBatchText).left(24),
             QStringLiteral("Последняя партия 3,00 кг"));
  }

  void theOverviewKeepsItsScalesBounded() {
    PlantOverview overview(Both());
    // Fills the overview to its limit with distinct names. One more is refused with false and
    // leaves no trace in Has or Names.
    for (std::size_t i = 0; i < PlantOverview::kMaxScales; ++i) {
      QVERIFY(overview.Presence("s" + std::to_string(i), true));
    }
    QVERIFY(!overview.Presence("one-too-many", true));
    QVERIFY(!overview.Has("one-too-many"));
    QCOMPARE(overview.Names().size(), PlantOverview::kMaxScales);
    // A scale the database dropped and the broker never named goes with the next look.
    PlantOverview dbOnly({false, false, true, true});
    DbLook look;
    look.scales.push_back(InDb(1, 0));
    dbOnly.Database(look, 0);
    QVERIFY(dbOnly.Has("line1"));
    // An empty look is a successful one that found no scales, so it removes line1. DatabaseFailed
    // below says nothing about the scales and must keep them.
    dbOnly.Database(DbLook{}, 0);
    QVERIFY(!dbOnly.Has("line1"));
    // A failed look keeps the last one, shown as not current.
    dbOnly.Database(look, 0);
    dbOnly.DatabaseFailed();
    QVERIFY(dbOnly.Has("line1"));
    // The overview was built with the database marked as read; the failed look has to turn that
    // off, or old data would pass for current.
    QCOMPARE(dbOnly.Tile("line1", 0).db.health, Health::Unknown);
  }

  void whatIsMissingIsSaid() {
    QCOMPARE(QString::fromStdString(EmptyOverviewText({false, false, false, false})),
             QStringLiteral("Не заданы ни брокер MQTT (--mqtt), ни база завода (--plant-db): "
                            "показывать нечего"));
    // Sources that are given but not connected get a different text from those never given, which
    // name the option to set.
    QCOMPARE(QString::fromStdString(EmptyOverviewText({true, false, true, false})),
             QStringLiteral("Нет связи ни с брокером MQTT, ни с базой завода: весов не видно"));
    QCOMPARE(
        QString::fromStdString(MqttSourceText({false, false, true, true}, "")),
        QStringLiteral("MQTT не задан (--mqtt): вес, состояние и связь весов не показываются"));
    QCOMPARE(QString::fromStdString(DbSourceText({true, true, false, false}, "")),
             QStringLiteral("База завода не задана (--plant-db): весы только из MQTT, без журналов "
                            "и отчётов"));
  }
};

// This main creates no application object, which is enough here because the tests use plain values
// and need neither widgets nor an event loop.
QTEST_APPLESS_MAIN(TstPlantTile)
#include "tst_planttile.moc"

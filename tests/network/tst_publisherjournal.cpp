// The publisher on the journal's file, in this process, against a real broker: the file read
// and the acknowledged seq kept on the journal's own thread, a page at a time; production
// orders as events and as the running order in the retained state.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <set>

#include "JournalEventSource.h"
#include "JournalStore.h"
#include "MqttPublisher.h"
#include "MqttRig.h"
#include "MqttUrl.h"
#include "OrderJournalKit.h"
#include "QtWallClock.h"

using namespace ormik;
using namespace ormik::test;

namespace {

std::vector<JournalRecord> Batches(int count) {
  std::vector<JournalRecord> records;
  for (int n = 1; n <= count; ++n) {
    JournalRecord r;
    r.at = {1765774805100 + n * 1000, 10800};
    r.kind = "batch";
    r.fields = {{"net_kg", 100.0 + n}};
    records.push_back(r);
  }
  return records;
}

// The seqs of the events received in `stream` (every stream when empty), in arrival order.
std::vector<qint64> Seqs(Subscriber& events, const QString& stream = {}) {
  std::vector<qint64> seqs;
  for (const Message& m : events.Messages()) {
    const QJsonObject event = m.json();
    if (stream.isEmpty() || event.value("stream").toString() == stream) {
      seqs.push_back(event.value("seq").toInteger());
    }
  }
  return seqs;
}

// The last event received with `seq`.
QJsonObject EventOf(Subscriber& events, qint64 seq) {
  QJsonObject found;
  for (const Message& m : events.Messages()) {
    if (m.json().value("seq").toInteger() == seq) found = m.json();
  }
  return found;
}

std::vector<qint64> OneTo(qint64 last) {
  std::vector<qint64> seqs;
  for (qint64 seq = 1; seq <= last; ++seq) seqs.push_back(seq);
  return seqs;
}

}  // namespace

class TstPublisherJournal : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  std::unique_ptr<Broker> broker_;

  MqttPublisherSettings Settings(const QString& journal) {
    MqttPublisherSettings settings;
    std::string error;
    settings.endpoint = *ParseMqttUrl("mqtt://127.0.0.1:" + std::to_string(broker_->port()), error);
    settings.name = "pages";
    settings.keepAliveS = 5;
    settings.journalPath = journal;
    return settings;
  }

 private slots:
  void initTestCase() {
    QString why;
    if (!HaveTools({"mosquitto", "mosquitto_sub"}, why)) QSKIP(qPrintable(why));
    broker_ = std::make_unique<Broker>(dir_.path());
    QVERIFY(broker_->Start());
  }

  // A journal not there yet is waited for, not taken for an empty one; once the writer
  // commits, every record goes out in order (three pages' worth), and the last acknowledged
  // seq is kept in the file when the publisher ends.
  void waitsForTheJournalThenPublishesItAll() {
    const QString path = dir_.filePath(QStringLiteral("later/journal.sqlite"));
    Subscriber events;
    QVERIFY(events.Start(broker_->port(), QStringLiteral("ormik/pages/event")));
    QtWallClock clock;
    auto publisher = std::make_unique<MqttPublisher>(Settings(path), clock);
    QStringList told;
    connect(publisher.get(), &MqttPublisher::statusChanged,
            [&told](const QString& text, bool) { told << text; });
    publisher->Start();
    const QString connected =
        QStringLiteral("MQTT: подключено к 127.0.0.1:%1").arg(broker_->port());
    QTRY_COMPARE(publisher->statusText(), connected);
    // A short wait (a start while the writer makes the file) is not told; a long one is, once.
    QTest::qWait(3000);
    QVERIFY(told.filter(QStringLiteral("Публикация ждёт журнал")).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(told.filter(QStringLiteral("Публикация ждёт журнал")).size() == 1,
                             15000);
    QVERIFY(publisher->statusText().contains(QStringLiteral("журнал не найден")));

    QVERIFY(QDir().mkpath(dir_.filePath(QStringLiteral("later"))));
    JournalStore store(path, QStringLiteral("writer-later"));
    QVERIFY(store.Open().ok);
    JournalFault fault;
    std::vector<JournalRecord> records = Batches(450);
    QVERIFY(store.Append(records, fault));
    publisher->JournalCommitted(450);
    QTRY_COMPARE_WITH_TIMEOUT(Seqs(events), OneTo(450), 15000);
    QCOMPARE(publisher->statusText(), connected);  // the wait is over
    QTRY_COMPARE_WITH_TIMEOUT(publisher->ackedSeq(), std::int64_t{450}, 10000);
    publisher->Stop();
    publisher.reset();
    QCOMPARE(JournalEventSource(path, QStringLiteral("mqtt:pages")).Load(),
             std::optional<std::int64_t>(450));
    store.Close();
  }

  // A port switch moves the publisher to the new port's file: its records in its own stream,
  // its acknowledged seq kept in it; the old file keeps what was acknowledged from it.
  void portSwitchReadsTheNewFile() {
    const QString first = dir_.filePath(QStringLiteral("first.sqlite"));
    const QString second = dir_.filePath(QStringLiteral("second.sqlite"));
    JournalStore firstStore(first, QStringLiteral("writer-first"));
    JournalStore secondStore(second, QStringLiteral("writer-second"));
    QVERIFY(firstStore.Open().ok);
    QVERIFY(secondStore.Open().ok);
    JournalFault fault;
    std::vector<JournalRecord> five = Batches(5);
    std::vector<JournalRecord> three = Batches(3);
    QVERIFY(firstStore.Append(five, fault));
    QVERIFY(secondStore.Append(three, fault));
    Subscriber events;
    QVERIFY(events.Start(broker_->port(), QStringLiteral("ormik/pages/event")));
    QtWallClock clock;
    auto publisher = std::make_unique<MqttPublisher>(Settings(first), clock);
    publisher->Start();
    QTRY_COMPARE_WITH_TIMEOUT(publisher->ackedSeq(), std::int64_t{5}, 10000);
    const QString firstStream = events.Messages().front().json().value("stream").toString();

    publisher->PortSwitched({"/dev/ttyUSB0", "/dev/ttyUSB1"}, second);
    QTRY_COMPARE_WITH_TIMEOUT(Seqs(events).size(), std::size_t{8}, 10000);
    const QString secondStream = events.Messages().back().json().value("stream").toString();
    QVERIFY(secondStream != firstStream);
    QCOMPARE(Seqs(events, firstStream), OneTo(5));
    QCOMPARE(Seqs(events, secondStream), OneTo(3));
    QTRY_COMPARE_WITH_TIMEOUT(publisher->ackedSeq(), std::int64_t{3}, 10000);
    publisher->Stop();
    publisher.reset();
    QCOMPARE(JournalEventSource(first, QStringLiteral("mqtt:pages")).Load(),
             std::optional<std::int64_t>(5));
    QCOMPARE(JournalEventSource(second, QStringLiteral("mqtt:pages")).Load(),
             std::optional<std::int64_t>(3));
    firstStore.Close();
    secondStore.Close();
  }

  // An order's start, its batches (with the order's fields and verdict) and its end go out
  // as events from the journal; the retained state carries the running order's progress as
  // the file says it, again after a restart in the middle of the order, and null once it
  // has ended.
  void ordersAsEventsAndInTheState() {
    const QString path = dir_.filePath(QStringLiteral("orders.sqlite"));
    JournalStore store(path, QStringLiteral("writer-orders"));
    QVERIFY(store.Open().ok);
    OrderJournalKit kit;
    kit.Start(TestOrder("З-17", 3));
    kit.Batch(12.02);
    kit.Batch(12.10);
    JournalFault fault;
    std::vector<JournalRecord> firstPart = kit.records;
    QVERIFY(store.Append(firstPart, fault));
    MqttPublisherSettings settings = Settings(path);
    settings.name = "orders";
    Subscriber events;
    QVERIFY(events.Start(broker_->port(), QStringLiteral("ormik/orders/event")));
    Subscriber states;
    QVERIFY(states.Start(broker_->port(), QStringLiteral("ormik/orders/state")));
    QtWallClock clock;
    // The order in the last state message (live ones only: not the broker's retained copy).
    const auto lastOrder = [](Subscriber& subscriber, bool liveOnly = false) {
      QJsonValue order = QJsonValue::Undefined;
      for (const Message& m : subscriber.Messages()) {
        if (!liveOnly || !m.retained) order = m.json().value("order");
      }
      return order;
    };
    const auto runningOrder = [](const QJsonValue& order) {
      const QJsonObject o = order.toObject();
      return QStringLiteral("%1 %2 %3 %4/%5 %6/%7 %8")
          .arg(o.value("id").toString(), o.value("product").toString(), o.value("lot").toString())
          .arg(o.value("batches_done").toInteger())
          .arg(o.value("batches_planned").isNull()
                   ? QStringLiteral("null")
                   : QString::number(o.value("batches_planned").toInteger()))
          .arg(o.value("kg_done").toDouble())
          .arg(o.value("kg_planned").toDouble())
          .arg(o.value("out_of_tolerance").toInteger());
    };
    const QString twoDone = QStringLiteral("З-17 Смесь «Летняя» L-17 2/3 24.12/36 1");
    {
      MqttPublisher publisher(settings, clock);
      publisher.Start();
      QTRY_COMPARE_WITH_TIMEOUT(runningOrder(lastOrder(states)), twoDone, 10000);
      QTRY_COMPARE_WITH_TIMEOUT(Seqs(events), OneTo(3), 10000);
      const QJsonObject start = EventOf(events, 1);
      QCOMPARE(start.value("kind").toString(), QStringLiteral("order_start"));
      QCOMPARE(start.value("fields").toObject().value("id").toString(), QStringLiteral("З-17"));
      QCOMPARE(start.value("fields").toObject().value("batches").toInteger(), 3);
      QCOMPARE(start.value("fields").toObject().value("dose_kg").toDouble(), 12.0);
      const QJsonObject over = EventOf(events, 3).value("fields").toObject();
      QCOMPARE(EventOf(events, 3).value("kind").toString(), QStringLiteral("batch"));
      QCOMPARE(over.value("order").toString(), QStringLiteral("З-17"));
      QCOMPARE(over.value("product").toString(), QStringLiteral("Смесь «Летняя»"));
      QCOMPARE(over.value("lot").toString(), QStringLiteral("L-17"));
      QCOMPARE(over.value("order_batch").toInteger(), 2);
      QCOMPARE(over.value("order_batches").toInteger(), 3);
      QCOMPARE(over.value("verdict").toString(), QStringLiteral("over"));
      QCOMPARE(over.value("net_kg").toDouble(), 12.10);
      QCOMPARE(EventOf(events, 2).value("fields").toObject().value("verdict").toString(),
               QStringLiteral("in"));
      QTRY_COMPARE_WITH_TIMEOUT(publisher.ackedSeq(), std::int64_t{3}, 10000);
      publisher.Stop();
    }
    // A restart in the middle of the order: the new run reads it from the file. What it
    // publishes live (not the broker's retained copy) shows the order again.
    Subscriber restarted;
    QVERIFY(restarted.Start(broker_->port(), QStringLiteral("ormik/orders/state")));
    {
      MqttPublisher publisher(settings, clock);
      publisher.Start();
      QTRY_COMPARE_WITH_TIMEOUT(runningOrder(lastOrder(restarted, true)), twoDone, 10000);
      // A flagged batch counts without a verdict; then the last batch and the order's end.
      kit.Batch(30.0, true);
      std::vector<JournalRecord> flagged{kit.records.back()};
      QVERIFY(store.Append(flagged, fault));
      publisher.JournalCommitted(4);
      QTRY_COMPARE_WITH_TIMEOUT(runningOrder(lastOrder(restarted, true)),
                                QStringLiteral("З-17 Смесь «Летняя» L-17 3/3 54.12/36 1"), 10000);
      kit.End();
      std::vector<JournalRecord> end{kit.records.back()};
      QVERIFY(store.Append(end, fault));
      publisher.JournalCommitted(5);
      QTRY_VERIFY_WITH_TIMEOUT(lastOrder(restarted, true).isNull(), 10000);
      // The restart goes on after what the broker acknowledged: nothing twice, nothing lost.
      QTRY_COMPARE_WITH_TIMEOUT(Seqs(events), OneTo(5), 10000);
      const QJsonObject flaggedFields = EventOf(events, 4).value("fields").toObject();
      QVERIFY(flaggedFields.contains("verdict"));
      QVERIFY(flaggedFields.value("verdict").isNull());
      QCOMPARE(flaggedFields.value("order_batch").toInteger(), 3);
      const QJsonObject ended = EventOf(events, 5);
      QCOMPARE(ended.value("kind").toString(), QStringLiteral("order_end"));
      QCOMPARE(ended.value("fields").toObject().value("status").toString(),
               QStringLiteral("completed"));
      QCOMPARE(ended.value("fields").toObject().value("out_of_tolerance").toInteger(), 1);
      publisher.Stop();
    }
    store.Close();
  }
};

QTEST_GUILESS_MAIN(TstPublisherJournal)
#include "tst_publisherjournal.moc"

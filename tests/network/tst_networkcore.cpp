// The network's pure core on fakes, in simulated time.
#include <QtTest>
#include <clocale>
#include <map>
#include <set>

#include "DecimalText.h"
#include "EventForwarder.h"
#include "MemoryEventSource.h"
#include "MqttTopics.h"
#include "MqttUrl.h"
#include "OrderFollow.h"
#include "OrderJournalKit.h"
#include "PagedEventSource.h"
#include "Payloads.h"
#include "PublisherStatus.h"
#include "ReconnectBackoff.h"
#include "ScaleState.h"
#include "StateThrottle.h"

using namespace ormik;

namespace {

// Records 1..last, readable unless `readable` is false.
struct FakeSource : EventSource {
  std::int64_t first = 1;
  std::int64_t last = 0;
  // Seqs the source has no record for. They are passed over without counting towards the limit:
  // with 7 missing, ReadAfter(0, 100) gives 100 records and ends at 101, so a reader must go on
  // from the last seq it got, not from a count.
  std::set<std::int64_t> missing;
  bool readable = true;
  // Counts the calls, the failed ones too, because it goes up before the readable check. Tests use
  // it to prove that nobody keeps asking a source that gives nothing, and that paging really saves
  // reads.
  int reads = 0;
  std::vector<StoredEvent> ReadAfter(std::int64_t afterSeq, std::size_t max) override {
    ++reads;
    std::vector<StoredEvent> out;
    if (!readable) return out;
    for (std::int64_t seq = std::max(afterSeq + 1, first); seq <= last && out.size() < max; ++seq) {
      if (missing.count(seq) != 0) continue;
      // Each record gets its own time, one millisecond per seq, at an offset of 10800 s (+03:00),
      // and fields that carry its seq.
      out.push_back(
          {seq, {1765774805100 + seq, 10800}, "batch", "{\"n\":" + std::to_string(seq) + "}", ""});
    }
    return out;
  }
  std::string Stream() override { return "0123456789abcdef0123456789abcdef"; }
};

// The seqs of what a forwarder hands out, and a broker that numbers messages as sent.
struct Wire {
  // Keeps a reference, so the forwarder must be declared before the Wire and outlive it.
  explicit Wire(EventForwarder& f) : forwarder(f) {}
  EventForwarder& forwarder;
  // Runs on over reconnects and is not reset, so a message sent again gets a number that no
  // earlier message had. An acknowledgement can then be matched to one sending only.
  int nextMid = 1;
  std::vector<std::int64_t> sent;
  // Sending a seq again overwrites its entry, so Ack after a reconnect names the new message and
  // not the one lost with the old connection.
  std::map<std::int64_t, int> mids;  // seq -> latest mid

  // Does one round of what a publisher does: takes what the forwarder will give now, reports each
  // record as sent under a fresh message number, and returns the seqs of this round only, while
  // `sent` collects all rounds. An empty result means that the forwarder held back, for example
  // because it is disconnected or its window is full.
  std::vector<std::int64_t> Pump() {
    std::vector<std::int64_t> now;
    for (const auto& out : forwarder.TakeNext()) {
      forwarder.Sent(out.seq, nextMid);
      mids[out.seq] = nextMid++;
      sent.push_back(out.seq);
      now.push_back(out.seq);
    }
    return now;
  }
  // A seq that was never pumped makes at() throw, so a test can't acknowledge by mistake something
  // that was not sent.
  void Ack(std::int64_t seq) { forwarder.Acknowledged(mids.at(seq)); }
};

// Builds an event the way the console would hand it over. What `code` means depends on the kind:
// for ParamRead it is the request's code, where the tests below use 1 for the residual, 2 for the
// limit and 3 for the dose; for AlarmRaised it is the alarm's own code. NameRequest works from the
// event, so it has to run after the code is set and before `param` is looked at.
ConsoleEvent Event(ConsoleEventKind kind, double value = 0.0, std::uint8_t code = 0,
                   bool dosing = false, std::string text = {}) {
  ConsoleEvent e;
  e.kind = kind;
  e.value = value;
  e.code = code;
  e.dosing = dosing;
  e.text = std::move(text);
  // What the console tells with a request's code: its meaning, and a parameter as a number.
  NameRequest(e);
  // The limit arrives as text and the other parameters as a value. "  1000,5" becomes 1000.5,
  // while "ab" is no number and leaves `number` empty, which the tracker must be able to tell from
  // zero.
  if (kind == ConsoleEventKind::ParamRead && e.param) {
    e.number = e.param == Param::Limit ? ShownNumber(e.text) : std::optional<double>(value);
  }
  return e;
}

using Seqs = std::vector<std::int64_t>;

// Pages asked of a file read elsewhere, answered when the test says so.
struct PageDesk {
  FakeSource& file;
  // The questions still open, oldest first, each as the seq to read after and the page size. A
  // test looks here to see what was asked before it decides to answer.
  std::vector<std::pair<std::int64_t, std::size_t>> asked;
  // Must stay declared after `asked`: its callback writes there through `this`, and members are
  // built in the order of declaration. The captured `this` also means that a PageDesk must not be
  // copied or moved.
  PagedEventSource pages;
  PageDesk(FakeSource& f, std::size_t pageSize)
      : file(f),
        pages([this](std::int64_t after, std::size_t max) { asked.emplace_back(after, max); },
              pageSize) {}
  // Answers the oldest page asked for; false when none is asked.
  bool Answer() {
    if (asked.empty()) return false;
    // Copied out of the queue, not referenced, because the entry is erased on the next line. It is
    // erased before the delivery so that a question asked during Delivered would join the queue as
    // a new one.
    const auto [after, max] = asked.front();
    asked.erase(asked.begin());
    // Passes back the same `after` that was asked. An unreadable file is delivered too, as an
    // empty page; without that the paged source would go on waiting for its answer.
    pages.Delivered(after, file.ReadAfter(after, max));
    return true;
  }
};

// One event handed to the state tracker and the change it must report.
struct Step {
  ConsoleEvent event;
  StateChange change;
};
using Steps = std::vector<Step>;

}  // namespace

// Lets a Steps value travel through a test column, which stores it in a QVariant. The macro
// specialises a template of the global namespace, so it stands outside the anonymous one.
Q_DECLARE_METATYPE(Steps)

class TestNetworkCore : public QObject {
  Q_OBJECT

 private slots:
  // Set once for the whole process before the first test, so that every payload and number below
  // is made under it. printf and strtod follow this locale, and code that relied on them would
  // write 12,5 into the JSON or stop reading 12.5 at the point.
  void initTestCase() {
    // The operators' locale writes "12,5"; the network must not.
    std::setlocale(LC_ALL, "ru_RU.UTF-8");
  }

  void url_data() {
    // Rows that must be refused still need a value in every column, but url() returns before it
    // fetches their host, port and tls, so those values are only fillers.
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("tls");
    QTest::newRow("plain default port")
        << "mqtt://broker.plant" << true << "broker.plant" << 1883 << false;
    QTest::newRow("plain with port")
        << "mqtt://10.0.0.5:11883" << true << "10.0.0.5" << 11883 << false;
    QTest::newRow("tls default port") << "mqtts://broker" << true << "broker" << 8883 << true;
    // A single slash after the port is accepted and dropped, while anything behind it is refused,
    // as the "path" row shows.
    QTest::newRow("tls with port, slash")
        << "mqtts://broker:9000/" << true << "broker" << 9000 << true;
    // The brackets only part the address from the port: they are not in the parsed host, and
    // EndpointText puts them back.
    QTest::newRow("ipv6") << "mqtt://[::1]:1884" << true << "::1" << 1884 << false;
    QTest::newRow("ipv6 default port") << "mqtts://[fe80::1]" << true << "fe80::1" << 8883 << true;
    QTest::newRow("other scheme") << "http://broker" << false << "" << 0 << false;
    QTest::newRow("no scheme") << "broker:1883" << false << "" << 0 << false;
    QTest::newRow("no host") << "mqtt://:1883" << false << "" << 0 << false;
    QTest::newRow("port zero") << "mqtt://b:0" << false << "" << 0 << false;
    // One above the largest 16-bit port, 65535. Together with the "port zero" row it pins the
    // range to 1..65535.
    QTest::newRow("port too big") << "mqtt://b:65536" << false << "" << 0 << false;
    QTest::newRow("port not a number") << "mqtt://b:18x3" << false << "" << 0 << false;
    // A colon with nothing behind it is an error and does not fall back to 1883, unlike a URL
    // without the colon.
    QTest::newRow("empty port") << "mqtt://b:" << false << "" << 0 << false;
    QTest::newRow("user in url") << "mqtt://user:pw@b" << false << "" << 0 << false;
    QTest::newRow("path") << "mqtt://b/topic" << false << "" << 0 << false;
    QTest::newRow("unclosed bracket") << "mqtt://[::1:1883" << false << "" << 0 << false;
  }
  void url() {
    QFETCH(QString, url);
    QFETCH(bool, ok);
    std::string error;
    const auto endpoint = ParseMqttUrl(url.toStdString(), error);
    QCOMPARE(endpoint.has_value(), ok);
    // A refusal must come with a reason in `error`. The return is needed because there is no
    // endpoint to look into after it.
    if (!ok) {
      QVERIFY(!error.empty());
      return;
    }
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(bool, tls);
    QCOMPARE(QString::fromStdString(endpoint->host), host);
    QCOMPARE(endpoint->port, port);
    QCOMPARE(endpoint->tls, tls);
  }

  void endpointText() {
    QCOMPARE(EndpointText({"broker", 1883, false}), std::string("broker:1883"));
    QCOMPARE(EndpointText({"::1", 8883, true}), std::string("[::1]:8883"));
  }

  void topicName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("topicName");
    QTest::newRow("plain") << "scale-3.line_A"
                           << "scale-3.line_A";
    // A slash would add a topic level, and + and # are MQTT wildcards that may not stand in a
    // topic one publishes to. Each becomes one underscore, so the name stays a single level.
    QTest::newRow("wildcards and levels") << "a/b+c#d"
                                          << "a_b_c_d";
    QTest::newRow("spaces") << "line 2"
                            << "line_2";
    // The four letters are eight bytes in UTF-8 but give four underscores, so the replacement has
    // to go by characters and not by bytes.
    QTest::newRow("cyrillic, one mark per letter") << "Весы1"
                                                   << "____1";
    QTest::newRow("empty") << ""
                           << "scale";
  }
  void topicName() {
    QFETCH(QString, name);
    QFETCH(QString, topicName);
    QCOMPARE(QString::fromStdString(SanitiseTopicName(name.toStdString())), topicName);
  }

  void defaultScaleName_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("name");
    QTest::newRow("linux device") << "vm"
                                  << "/dev/ttyUSB0"
                                  << "vm-ttyUSB0";
    QTest::newRow("a second scale on the same PC") << "vm"
                                                   << "/dev/ttyUSB1"
                                                   << "vm-ttyUSB1";
    QTest::newRow("windows port") << "CONTROL"
                                  << "COM3"
                                  << "CONTROL-COM3";
    // In plain text the port is \\.\COM10. The part after the last separator counts, whether that
    // is a slash or a backslash.
    QTest::newRow("windows device path") << "pc"
                                         << "\\\\.\\COM10"
                                         << "pc-COM10";
    // Both halves are made fit for a topic, and only the last part of the path is used: "vm 2"
    // gives vm_2, "usb+x" gives usb_x, and the dash that joins them stays.
    QTest::newRow("unsafe characters") << "vm 2"
                                       << "/dev/serial/by-id/usb+x"
                                       << "vm_2-usb_x";
    QTest::newRow("no port") << "vm"
                             << ""
                             << "vm";
    QTest::newRow("no host name") << ""
                                  << "/dev/ttyS0"
                                  << "ttyS0";
  }
  void defaultScaleName() {
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdString(DefaultScaleName(host.toStdString(), port.toStdString())),
             name);
  }

  void topics() {
    const MqttTopics t = TopicsFor("scale1");
    QCOMPARE(t.status, std::string("ormik/scale1/status"));
    QCOMPARE(t.link, std::string("ormik/scale1/link"));
    QCOMPARE(t.state, std::string("ormik/scale1/state"));
    QCOMPARE(t.event, std::string("ormik/scale1/event"));
  }

  void statePayload() {
    ScaleState s;
    s.weightKg = 12.5;
    s.sumKg = 1000.25;
    s.totalT = 123.456;
    s.residual = 0.5;
    s.dose = 50;
    // A small negative number has to come out as a plain decimal, neither in exponent form nor
    // rounded to zero.
    s.limit = -0.001;
    s.dosing = true;
    s.confirmed = true;
    // The quotes inside the text must be escaped or the JSON breaks, while the Cyrillic letters go
    // out as they are, in UTF-8.
    s.alarm = ScaleState::Alarm{3, "ПЕРЕГРУЗ \"А\""};
    const WallTime at{1765774805100, 10800};  // 2025-12-15T05:00:05.100Z
    QCOMPARE(
        StatePayload(s, at),
        std::string("{\"weight_kg\":12.5,\"sum_kg\":1000.25,\"total_t\":123.456,"
                    "\"residual\":0.5,\"dose\":50,\"limit\":-0.001,\"dosing\":true,"
                    "\"confirmed\":true,\"alarm\":{\"code\":3,\"text\":\"ПЕРЕГРУЗ \\\"А\\\"\"},"
                    "\"order\":null,\"at\":\"2025-12-15T08:00:05.100+03:00\"}"));
    // Values that were never read are null and not 0, so a subscriber can tell "not known yet"
    // from an empty scale. The two flags have no such third state and start as false. All keys are
    // present even then.
    QCOMPARE(StatePayload(ScaleState{}, at),
             std::string("{\"weight_kg\":null,\"sum_kg\":null,\"total_t\":null,"
                         "\"residual\":null,\"dose\":null,\"limit\":null,\"dosing\":false,"
                         "\"confirmed\":false,\"alarm\":null,\"order\":null,\"at\":\"2025-12-15T08:"
                         "00:05.100+03:00\"}"));
  }

  // The running order in the state: its progress as the journal's records say it (a sum of
  // batches to the microgram), batches_planned null for an order in kilograms.
  void statePayloadWithTheRunningOrder_data() {
    QTest::addColumn<bool>("inKg");
    QTest::addColumn<QString>("order");
    // Two batches of 12.02 and 12.10 make 24.12 kg done. The plan of 36 kg belongs to three
    // batches, so 12 kg each; in the other row the plan is the ordered 100.5 kg itself.
    QTest::newRow("batches")
        << false
        << "{\"id\":\"З-17\",\"product\":\"Смесь «Летняя»\",\"lot\":\"L-17\","
           "\"batches_done\":2,\"batches_planned\":3,\"kg_done\":24.12,\"kg_planned\":36,"
           "\"out_of_tolerance\":1}";
    QTest::newRow("total_kg") << true
                              << "{\"id\":\"З-17\",\"product\":\"Смесь «Летняя»\",\"lot\":\"L-17\","
                                 "\"batches_done\":2,\"batches_planned\":null,\"kg_done\":24.12,"
                                 "\"kg_planned\":100.5,\"out_of_tolerance\":1}";
  }
  void statePayloadWithTheRunningOrder() {
    QFETCH(bool, inKg);
    QFETCH(QString, order);
    test::OrderJournalKit kit;
    kit.Start(inKg ? test::TestOrder("З-17", std::nullopt, 100.5) : test::TestOrder("З-17", 3));
    kit.Batch(12.02);
    kit.Batch(12.10);
    std::optional<OrderProgress> running;
    // The progress is not set by hand but rebuilt by replaying the journal's records, oldest
    // first, from an empty start. The first record opens the order and the later ones add to it,
    // so their order matters.
    for (const JournalRecord& record : kit.records) FollowOrder(running, record);
    const WallTime at{1765774805100, 10800};
    QCOMPARE(QString::fromStdString(StatePayload(ScaleState{}, at, running)),
             QStringLiteral("{\"weight_kg\":null,\"sum_kg\":null,\"total_t\":null,"
                            "\"residual\":null,\"dose\":null,\"limit\":null,\"dosing\":false,"
                            "\"confirmed\":false,\"alarm\":null,\"order\":") +
                 order + QStringLiteral(",\"at\":\"2025-12-15T08:00:05.100+03:00\"}"));
  }

  // A recipe order: no batches planned (corrections are batches too), its components' doses
  // as the plan, and where its sequence stands.
  void statePayloadWithARecipeOrder() {
    // Component 1 gets its 12 kg in full. Component 2 is written as 8.5 kg but only 8 kg arrive:
    // 0.5 kg short against a tolerance of 0.17, so one batch is out of tolerance and the sequence
    // waits for a decision. Done is 12 + 8 = 20 kg, planned is 12 + 8.5 = 20.5 kg.
    std::optional<OrderProgress> running(test::TestRecipeOrder("З-9"));
    running->DoseWritten({1, 1}, 12.0, false);
    running->Count(12.0, false);
    running->DoseWritten({1, 2}, 8.5, false);
    running->Count(8.0, false);
    const std::string payload = StatePayload(ScaleState{}, {1765774805100, 10800}, running);
    // Looks for the order's part only; the layout around it is pinned by the tests above. The
    // payload is the failure message, since a failed find by itself would not show what differed.
    QVERIFY2(payload.find("\"batches_done\":2,\"batches_planned\":null,\"kg_done\":20,"
                          "\"kg_planned\":20.5,\"out_of_tolerance\":1,\"recipe\":{\"id\":\"R-1\","
                          "\"run\":1,\"runs\":1,\"component_no\":2,\"components\":2,"
                          "\"component\":\"B\",\"dose_kg\":8.5,\"tolerance_kg\":0.17,"
                          "\"component_kg\":8,\"awaiting_decision\":true,\"halted\":false}}") !=
                 std::string::npos,
             payload.c_str());
  }

  void linkAndEventPayloads() {
    QCOMPARE(LinkPayload("no_device", "/dev/ttyS0: нет устройства"),
             std::string("{\"state\":\"no_device\",\"text\":\"/dev/ttyS0: нет устройства\"}"));
    const std::string hash(64, 'a');
    // The time goes out twice, as local text with its offset and as UTC milliseconds, both for the
    // same instant. The fields are put in as a JSON object, not as a quoted string.
    QCOMPARE(EventPayload("5f0c", 42, {1765774805100, 0}, "batch", "{\"net_kg\":49.75}", hash),
             std::string("{\"stream\":\"5f0c\",\"seq\":42,\"kind\":\"batch\",\"at\":"
                         "\"2025-12-15T05:00:05.100+00:00\",\"utc_ms\":1765774805100,\"fields\":{"
                         "\"net_kg\":49.75},\"hash\":\"" +
                         hash + "\"}"));
    // Without a journal there is no chain: the hash is null.
    QCOMPARE(EventPayload("5f0c", 1, {0, 0}, "program_stop", ""),
             std::string("{\"stream\":\"5f0c\",\"seq\":1,\"kind\":\"program_stop\",\"at\":"
                         "\"1970-01-01T00:00:00.000+00:00\",\"utc_ms\":0,\"fields\":{},"
                         "\"hash\":null}"));
  }

  // Two runs without a journal both number from 1: their streams tell them apart.
  void runsWithoutAJournalAreStreamsOfTheirOwn() {
    MemoryEventSource first;
    MemoryEventSource second;
    QCOMPARE(first.Stream().size(), std::size_t{32});
    QVERIFY(first.Stream() != second.Stream());
    // The stream must stay the same for the life of one source, or a subscriber would take every
    // event for the start of a new run.
    QCOMPARE(first.Stream(), first.Stream());
    JournalRecord record;
    record.kind = "program_start";
    second.Append(record);
    // Begin is not called here, and the forwarder then starts from the first record, as if nothing
    // had been acknowledged.
    EventForwarder f(second, 10);
    f.Available(second.lastSeq());
    f.Connected();
    const auto out = f.TakeNext();
    QCOMPARE(out.size(), std::size_t{1});
    QVERIFY(out[0].payload.find("\"stream\":\"" + second.Stream() + "\",\"seq\":1,") !=
            std::string::npos);
  }

  void stateTrackerReportsChanges_data() {
    QTest::addColumn<Steps>("steps");
    const auto weight = [](double kg, bool dosing = false) {
      return Event(ConsoleEventKind::WeightRead, kg, 0, dosing);
    };
    const auto limit = [](std::string text) {
      return Event(ConsoleEventKind::ParamRead, 0.0, 2, false, std::move(text));
    };
    const auto noAnswer = Event(ConsoleEventKind::AlarmRaised, 0, 8, false, "НЕТ ОТВЕТА");
    const auto accepted = Event(ConsoleEventKind::ReplyAccepted);
    QTest::newRow("a weight, then the same again")
        << Steps{{weight(1.5), StateChange::WeightOnly}, {weight(1.5), StateChange::None}};
    // The weight stays at 1.5 in the second step, but the dosing flag flips, and that makes it
    // Other, which the throttle lets through at once. In the third step dosing is already on, so
    // only the weight counts again.
    QTest::newRow("dosing starts: more than the weight")
        << Steps{{weight(1.5), StateChange::WeightOnly},
                 {weight(1.5, true), StateChange::Other},
                 {weight(2.0, true), StateChange::WeightOnly}};
    QTest::newRow("sum and total")
        << Steps{{Event(ConsoleEventKind::SumRead, 100.0), StateChange::Other},
                 {Event(ConsoleEventKind::SumRead, 100.0), StateChange::None},
                 {Event(ConsoleEventKind::TotalRead, 1.25), StateChange::Other}};
    // The last step goes from 1000.5 to no number at all. Losing a value is a change too and has
    // to be published, or the old limit would stay on show.
    QTest::newRow("parameters; a limit that is no number")
        << Steps{{Event(ConsoleEventKind::ParamRead, 0.5, 1), StateChange::Other},
                 {Event(ConsoleEventKind::ParamRead, 50.0, 3), StateChange::Other},
                 {limit("  1000,5"), StateChange::Other},
                 {limit("  1000,5"), StateChange::None},
                 {limit("ab"), StateChange::Other}};
    // An alarm stands until a reply is accepted; repeats of it change nothing.
    QTest::newRow("an alarm stands until a reply") << Steps{{noAnswer, StateChange::Other},
                                                            {noAnswer, StateChange::None},
                                                            {accepted, StateChange::Other},
                                                            {accepted, StateChange::None}};
    QTest::newRow("a command is no state")
        << Steps{{Event(ConsoleEventKind::CommandSent, 0, 10), StateChange::None}};
  }
  void stateTrackerReportsChanges() {
    QFETCH(Steps, steps);
    // One tracker serves the whole row, because each expected change depends on the steps before
    // it. The index in the message tells which step failed.
    ScaleStateTracker t;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      QVERIFY2(t.Apply(steps[i].event) == steps[i].change, qPrintable(QString::number(i)));
    }
  }

  void stateTrackerKeepsTheValues() {
    ScaleStateTracker t;
    t.Apply(Event(ConsoleEventKind::WeightRead, 2.0, 0, true));
    t.Apply(Event(ConsoleEventKind::TotalRead, 1.25));
    t.Apply(Event(ConsoleEventKind::ParamRead, 0.5, 1));
    t.Apply(Event(ConsoleEventKind::ParamRead, 50.0, 3));
    t.Apply(Event(ConsoleEventKind::ParamRead, 0.0, 2, false, "  1000,5"));
    QCOMPARE(t.state().dosing, true);
    QCOMPARE(t.state().residual.value(), 0.5);
    QCOMPARE(t.state().dose.value(), 50.0);
    QCOMPARE(t.state().limit.value(), 1000.5);
    QCOMPARE(t.state().totalT.value(), 1.25);
    // A limit that can't be read clears the old 1000.5 instead of keeping it: the state must not
    // show a value that the scale no longer gives.
    t.Apply(Event(ConsoleEventKind::ParamRead, 0.0, 2, false, "ab"));
    QVERIFY(!t.state().limit.has_value());
    t.Apply(Event(ConsoleEventKind::AlarmRaised, 0, 8, false, "НЕТ ОТВЕТА"));
    QCOMPARE(t.state().alarm->code, 8);
    t.Apply(Event(ConsoleEventKind::ReplyAccepted));
    QVERIFY(!t.state().alarm.has_value());
  }

  void throttleWeightTwiceASecond() {
    StateThrottle throttle;
    // The first weight goes at once.
    QVERIFY(throttle.Changed(StateChange::WeightOnly, 0));
    // The throttle does not note a publication by itself when Changed says yes. The caller has to
    // report it, and the next 500 ms are counted from there.
    throttle.Published(0);
    // Ten weights a second: only every 500 ms.
    int published = 0;
    // After the publication at 0 the weights at 100 to 400 are held back and the one at 500 goes
    // out, then 1000 and so on up to 10000: 10000 / 500 = 20 publications.
    for (std::int64_t t = 100; t <= 10000; t += 100) {
      if (throttle.Changed(StateChange::WeightOnly, t) || throttle.Due(t)) {
        throttle.Published(t);
        ++published;
      }
    }
    QCOMPARE(published, 20);
    // Any other change goes at once, even right after.
    QVERIFY(throttle.Changed(StateChange::Other, 10010));
    QVERIFY(!throttle.Changed(StateChange::None, 20000));
  }

  void throttleKeepsTheLastWeight() {
    StateThrottle throttle;
    throttle.Published(0);
    // -1 means that no weight is held back, so no timer is needed. It differs from 0, which means
    // that one is due now.
    QCOMPARE(throttle.DueInMs(100), std::int64_t{-1});
    QVERIFY(!throttle.Changed(StateChange::WeightOnly, 100));
    // The last publication was at 0 and the gap is 500 ms, so at 100 there are 400 ms left.
    QCOMPARE(throttle.DueInMs(100), std::int64_t{400});
    QVERIFY(!throttle.Due(499));
    QVERIFY(throttle.Due(500));
    // 200 ms overdue gives 0 and not -200; a negative wait would look like the -1 for nothing
    // held.
    QCOMPARE(throttle.DueInMs(700), std::int64_t{0});
    throttle.Published(500);
    QVERIFY(!throttle.Due(5000));  // nothing held back any more
    QCOMPARE(throttle.DueInMs(5000), std::int64_t{-1});
  }

  void backoff() {
    ReconnectBackoff b(7);
    // The wait doubles until 32000 would pass the cap and 30000 is taken instead. Each delay may
    // lie a quarter to either side of its step: 750 to 1250 ms for the first, 22500 to 37500 ms at
    // the cap, so the real wait can be longer than the capped step.
    const Seqs steps{1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000};
    for (const std::int64_t step : steps) {
      const std::int64_t delay = b.NextDelayMs();
      QVERIFY2(delay >= step * 3 / 4 && delay <= step * 5 / 4, qPrintable(QString::number(delay)));
    }
    // A connection dropped at once does not start the waits over.
    b.Connected(100000);
    // One millisecond short of the time a connection must hold, so the step stays at its maximum.
    // The case below lasts exactly that time and already counts as held.
    b.Disconnected(100000 + ReconnectBackoff::kHeldMs - 1);
    QCOMPARE(b.stepMs(), ReconnectBackoff::kMaxMs);
    // One that held does.
    b.Connected(200000);
    b.Disconnected(200000 + ReconnectBackoff::kHeldMs);
    QCOMPARE(b.stepMs(), ReconnectBackoff::kFirstMs);
    const std::int64_t first = b.NextDelayMs();
    QVERIFY(first >= 750 && first <= 1250);
  }

  // Consoles that lost the broker together spread their attempts.
  void backoffJitterSpreadsAPlant() {
    std::set<std::int64_t> firstWaits;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
      ReconnectBackoff b(seed);
      // Five waits, with steps from 1 s to 16 s, bring every seed to the 30 s cap. The sixth is
      // then compared where the jitter is widest: 22.5 to 37.5 s holds about 150 tenths, and 20
      // seeds must hit at least 10 different ones.
      for (int i = 0; i < 5; ++i) b.NextDelayMs();
      firstWaits.insert(b.NextDelayMs() / 100);  // tenths of a second
    }
    QVERIFY2(firstWaits.size() >= 10, qPrintable(QString::number(firstWaits.size())));
  }

  void forwarderInOrderWithinWindow() {
    FakeSource source;
    source.last = 50;
    EventForwarder f(source, 20);
    Wire wire(f);
    // Everything up to 7 was acknowledged in an earlier run, so sending starts at 8, and a window
    // of 20 ends at 27.
    f.Begin(7);
    f.Available(50);
    QVERIFY(wire.Pump().empty());  // not connected
    f.Connected();
    Seqs first = wire.Pump();
    QCOMPARE(first.size(), std::size_t{20});
    QCOMPARE(first.front(), std::int64_t{8});
    QCOMPARE(first.back(), std::int64_t{27});
    QVERIFY(wire.Pump().empty());  // window full
    // Two acknowledgements from the front free two places, which 28 and 29 take. The window then
    // holds 10 to 29 and is full again, so the last TakeNext gives nothing.
    wire.Ack(8);
    wire.Ack(9);
    QCOMPARE(f.ackedSeq(), std::int64_t{9});
    QCOMPARE(wire.Pump(), (Seqs{28, 29}));
    const auto out = f.TakeNext();
    QVERIFY(out.empty());
  }

  void forwarderAckOnlyContiguous() {
    FakeSource source;
    source.last = 5;
    EventForwarder f(source, 10);
    Wire wire(f);
    f.Begin(0);
    f.Available(5);
    f.Connected();
    QCOMPARE(wire.Pump(), (Seqs{1, 2, 3, 4, 5}));
    // 2 and 3 arrive before 1. ackedSeq may not pass the gap, because a restart goes on behind it
    // and would skip record 1. Once 1 is in, it jumps to 3 in one go, and only 4 and 5 are still
    // in flight.
    wire.Ack(2);
    wire.Ack(3);
    QCOMPARE(f.ackedSeq(), std::int64_t{0});
    wire.Ack(1);
    QCOMPARE(f.ackedSeq(), std::int64_t{3});
    QCOMPARE(f.inFlight(), std::size_t{2});
  }

  void forwarderRepublishesAfterReconnect() {
    FakeSource source;
    source.last = 6;
    EventForwarder f(source, 10);
    Wire wire(f);
    f.Begin(0);
    f.Available(6);
    f.Connected();
    QCOMPARE(wire.Pump(), (Seqs{1, 2, 3, 4, 5, 6}));
    wire.Ack(1);
    wire.Ack(2);
    // 3 to 6 were sent but not acknowledged, so nobody knows whether the broker has them. The
    // forwarder has to go back to 3 after the reconnect, even at the price of repeats; a
    // subscriber can tell those by stream and seq.
    f.Disconnected();
    // Records written while away.
    source.last = 9;
    f.Available(9);
    QVERIFY(wire.Pump().empty());
    f.Connected();
    QCOMPARE(wire.Pump(), (Seqs{3, 4, 5, 6, 7, 8, 9}));
    // An acknowledgement of a message from the lost connection counts for nothing.
    f.Acknowledged(1000);
    QCOMPARE(f.ackedSeq(), std::int64_t{2});
    for (std::int64_t s = 3; s <= 9; ++s) wire.Ack(s);
    QCOMPARE(f.ackedSeq(), std::int64_t{9});
  }

  void forwarderWaitsForAnUnreadableSource() {
    FakeSource source;
    source.last = 3;
    source.readable = false;
    EventForwarder f(source, 10);
    Wire wire(f);
    f.Available(3);
    f.Connected();
    QVERIFY(wire.Pump().empty());
    QCOMPARE(source.reads, 1);  // no spinning on a source that gives nothing
    source.readable = true;
    // The failed read did not move the forwarder's place, so the next round asks again from the
    // same seq and no record is lost.
    QCOMPARE(wire.Pump(), (Seqs{1, 2, 3}));
  }

  void forwarderSavesAckAtMostOnceASecond() {
    FakeSource source;
    source.last = 3;
    EventForwarder f(source, 10);
    Wire wire(f);
    f.Begin(0);
    f.Available(3);
    f.Connected();
    wire.Pump();
    QCOMPARE(f.AckToSave(0), std::int64_t{0});  // nothing new
    wire.Ack(1);
    // The first new acknowledgement may be saved at once. After that save at 100, the one at 600
    // has to wait, as only 500 ms have passed, and at 1100 the newest, 3, is offered, with 2
    // covered by it. A result of 0 means that there is nothing to save now.
    QCOMPARE(f.AckToSave(100), std::int64_t{1});
    f.AckSaved(1, 100);
    wire.Ack(2);
    QCOMPARE(f.AckToSave(600), std::int64_t{0});
    wire.Ack(3);
    QCOMPARE(f.AckToSave(1100), std::int64_t{3});
    // A failed save is not marked saved: it is offered again.
    QCOMPARE(f.AckToSave(1200), std::int64_t{3});
  }

  // Records read a page at a time on another thread reach the broker as if read directly:
  // every one, in order, once per connection, across a reconnect that goes back before the
  // page at hand, and over seqs the file does not have.
  void pagedSourceForwardsEveryRecordInOrder() {
    FakeSource file;
    file.last = 450;
    file.missing = {7, 200, 201};
    PageDesk desk(file, 100);
    EventForwarder f(desk.pages, 20);
    Wire wire(f);
    f.Begin(0);
    f.Available(450);
    f.Connected();
    Seqs firstConnection;
    Seqs secondConnection;
    Seqs* current = &firstConnection;
    bool reconnected = false;
    // The limit only keeps a broken forwarder from hanging the test. The normal way out is the
    // break below, when no page is asked for and 450 has been sent.
    for (int round = 0; round < 1000; ++round) {
      for (std::int64_t seq : wire.Pump()) current->push_back(seq);
      // The broker acknowledges what was sent, except the last of each burst.
      for (std::size_t i = 0; i + 1 < current->size(); ++i) {
        if (wire.mids.count((*current)[i]) != 0) f.Acknowledged(wire.mids[(*current)[i]]);
      }
      if (!reconnected && f.ackedSeq() >= 330) {
        f.Disconnected();
        f.Connected();
        reconnected = true;
        // From here on the seqs are collected apart, as repeats are right between two connections
        // but wrong within one. The continue skips the answer, so the new connection first reads
        // with no new page delivered.
        current = &secondConnection;
        continue;
      }
      // Answers at most one page per round, after the forwarder has read, so it must cope with
      // finding nothing ready and coming back later.
      if (!desk.Answer() && current->size() > 0 && current->back() == 450) break;
    }
    QVERIFY(reconnected);
    const auto expected = [&file](std::int64_t from, std::int64_t to) {
      Seqs seqs;
      for (std::int64_t seq = from; seq <= to; ++seq) {
        if (file.missing.count(seq) == 0) seqs.push_back(seq);
      }
      return seqs;
    };
    QVERIFY(!secondConnection.empty());
    // Compared up to its own last seq, since the cut may come anywhere. Equality rules out gaps,
    // repeats and a wrong order at once, with the missing seqs taken out of the expected list.
    QCOMPARE(firstConnection, expected(1, firstConnection.back()));
    QCOMPARE(secondConnection, expected(secondConnection.front(), 450));
    QVERIFY(secondConnection.front() <= firstConnection.back());  // went back before the page
    // Pages, not records: a few asks for 450 records and one rewind.
    QVERIFY2(file.reads <= 12, qPrintable(QString::number(file.reads)));
  }

  void pagedSourceAsksOncePerRead() {
    FakeSource file;
    file.last = 3;
    PageDesk desk(file, 100);
    // A read with no page at hand returns nothing at once and only places the question; the caller
    // has to read again after the delivery. The question is for a whole page of 100 although 20
    // were wanted.
    QVERIFY(desk.pages.ReadAfter(0, 20).empty());
    QVERIFY(desk.pages.ReadAfter(0, 20).empty());
    QCOMPARE(desk.asked.size(), std::size_t{1});  // one page at a time
    QCOMPARE(desk.asked[0].second, std::size_t{100});
    file.readable = false;
    // An empty delivery must still end the asking state, or the source would never ask again.
    desk.Answer();
    QVERIFY(!desk.pages.asking());
    // Nothing came: asked again only when read again, never by itself.
    QVERIFY(desk.asked.empty());
    QVERIFY(desk.pages.ReadAfter(0, 20).empty());
    QCOMPARE(desk.asked.size(), std::size_t{1});
    file.readable = true;
    desk.Answer();
    // The page holds 1 to 3, so reading after 1 gives 2 and 3. Reading does not use the page up:
    // the next line gets 2 from it again, and no new question is placed.
    QCOMPARE(desk.pages.ReadAfter(1, 20).size(), std::size_t{2});
    QCOMPARE(desk.pages.ReadAfter(1, 1).front().seq, std::int64_t{2});
    QVERIFY(desk.asked.empty());
  }

  void memorySourceKeepsTheNewest() {
    MemoryEventSource memory(3);
    for (int i = 0; i < 5; ++i) {
      JournalRecord r;
      r.kind = "batch";
      // Record i gets seq i + 1, so the oldest one kept, seq 3, has i = 2 and 1.5 * 2 = 3. The
      // stored fields write it as 3.0.
      r.fields = {{"net_kg", 1.5 * i}};
      memory.Append(r);
    }
    QCOMPARE(memory.lastSeq(), std::int64_t{5});
    const auto all = memory.ReadAfter(0, 10);
    QCOMPARE(all.size(), std::size_t{3});
    QCOMPARE(all.front().seq, std::int64_t{3});
    QCOMPARE(all.front().fieldsJson, std::string("{\"net_kg\":3.0}"));
    const auto tail = memory.ReadAfter(4, 10);
    QCOMPARE(tail.size(), std::size_t{1});
    QCOMPARE(tail.front().seq, std::int64_t{5});
    QVERIFY(memory.ReadAfter(5, 10).empty());
    // The forwarder skips what memory no longer holds.
    EventForwarder f(memory, 10);
    Wire wire(f);
    f.Available(memory.lastSeq());
    f.Connected();
    // 1 and 2 are gone for good, so the forwarder must take 3 as its first record and not wait for
    // the gap to fill.
    QCOMPARE(wire.Pump(), (Seqs{3, 4, 5}));
  }

  void plainCredentialsAreToldOnce_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("withCredentials");
    QTest::addColumn<bool>("told");
    QTest::newRow("plain, another host") << "mqtt://plant.local" << true << true;
    QTest::newRow("plain, an address") << "mqtt://10.0.0.7:1884" << true << true;
    // A test for the prefix "127." would wrongly take this name for the PC itself. Only a real
    // address in 127.x.x.x counts, as "loopback, another address" below does.
    QTest::newRow("plain, a name that starts like loopback")
        << "mqtt://127.example.com" << true << true;
    QTest::newRow("plain, no credentials") << "mqtt://plant.local" << false << false;
    QTest::newRow("TLS") << "mqtts://plant.local" << true << false;
    QTest::newRow("loopback") << "mqtt://127.0.0.1:1883" << true << false;
    QTest::newRow("loopback, another address") << "mqtt://127.1.2.3" << true << false;
    QTest::newRow("localhost") << "mqtt://localhost" << true << false;
    QTest::newRow("IPv6 loopback") << "mqtt://[::1]:1883" << true << false;
  }
  void plainCredentialsAreToldOnce() {
    QFETCH(QString, url);
    QFETCH(bool, withCredentials);
    QFETCH(bool, told);
    std::string error;
    const auto endpoint = ParseMqttUrl(url.toStdString(), error);
    QVERIFY2(endpoint.has_value(), error.c_str());
    // An empty text means that there is nothing to warn about. Otherwise it has to name the
    // endpoint, so that the operator knows which connection is meant, and say that the credentials
    // go in plain text.
    const std::string warning = PlainCredentialsWarning(*endpoint, withCredentials);
    QCOMPARE(!warning.empty(), told);
    if (told) {
      QVERIFY2(
          QString::fromStdString(warning).contains(QString::fromStdString(EndpointText(*endpoint))),
          warning.c_str());
      QVERIFY(QString::fromStdString(warning).contains(QStringLiteral("открытым текстом")));
    }
  }

  void statusText_data() {
    // The fault travels as an int, so the enum needs no registration as a column type, and is cast
    // back in the test.
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("retryInS");
    QTest::addColumn<QString>("text");
    QTest::newRow("connected") << int(PublisherFault::None) << true << 0
                               << "MQTT: подключено к host:1883";
    // No fault and no connection yet means a first attempt under way. The wait in seconds is shown
    // only in the NoConnection row.
    QTest::newRow("connecting") << int(PublisherFault::None) << false << 0
                                << "MQTT: подключение к host:1883";
    QTest::newRow("retry") << int(PublisherFault::NoConnection) << false << 8
                           << "MQTT: нет связи, повтор через 8 с";
    QTest::newRow("bad password") << int(PublisherFault::BadCredentials) << false << 0
                                  << "MQTT: неверный пароль";
    QTest::newRow("tls") << int(PublisherFault::Tls) << false << 0 << "MQTT: ошибка TLS: detail";
    QTest::newRow("unknown host") << int(PublisherFault::UnknownHost) << false << 0
                                  << "MQTT: неизвестный узел host";
  }
  void statusText() {
    QFETCH(int, fault);
    QFETCH(bool, connected);
    QFETCH(int, retryInS);
    QFETCH(QString, text);
    PublisherStatus s;
    s.fault = static_cast<PublisherFault>(fault);
    s.connected = connected;
    // Endpoint, host and detail are filled in for every row, so the text proves which of them each
    // case picks: the unknown host is named without its port, and only the TLS error shows the
    // detail.
    s.endpoint = "host:1883";
    s.host = "host";
    s.detail = "detail";
    s.retryInS = retryInS;
    QCOMPARE(QString::fromStdString(PublisherStatusText(s)), text);
  }
};

// Runs without an application object: the tests pass the time in as numbers and need neither an
// event loop nor real waiting.
QTEST_APPLESS_MAIN(TestNetworkCore)
#include "tst_networkcore.moc"

// The Modbus server's pure core on fakes, in simulated time: the listening address, the
// register encoding, the read-only answers and the map kept from the console's events.
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "DecimalText.h"
#include "ModbusEndpoint.h"
#include "ModbusReadOnlyPdu.h"
#include "ModbusRegisterMap.h"
#include "ModbusTcpFrames.h"
#include "OrderFollow.h"
#include "OrderJournalKit.h"
#include "ScaleRegisters.h"

using namespace ormik;

namespace {

// Time for the tests: it stands still until a test moves `now`, so bounds such as 500 ms are hit
// exactly and without waiting. It starts at 1000 rather than 0, so a silence counted from the
// clock's zero instead of from the server's start would show as a second too many.
struct FakeSteadyClock : SteadyClock {
  std::int64_t now = 1000;
  std::int64_t NowMs() override { return now; }
};

// Builds an event the way the console would report it, so that ScaleRegisters gets the same fields
// filled. The defaults stand for an event with no value, code or text and no dosing under way.
ConsoleEvent Event(ConsoleEventKind kind, double value = 0.0, std::uint8_t code = 0,
                   std::string text = {}, bool dosing = false) {
  ConsoleEvent event;
  event.kind = kind;
  event.value = value;
  event.code = code;
  event.text = std::move(text);
  // The plain fields are set before NameRequest, which works on the event and its code; the
  // parameter it finds decides below where the number comes from.
  event.dosing = dosing;
  // What the console tells with a request's code: its meaning, and a parameter as a number.
  NameRequest(event);
  if (kind == ConsoleEventKind::ParamRead && event.param) {
    // The limit is the one parameter whose number is taken from its text: code 2 with "  80,5"
    // gives 80.5 although `value` is 0.0. The others keep `value`, so code 1 with 2.5 gives 2.5.
    event.number =
        event.param == Param::Limit ? ShownNumber(event.text) : std::optional<double>(value);
  }
  return event;
}

// The float whose IEEE 754 pattern is `bits`. The bytes are copied, since reading an integer
// through a float pointer is undefined behaviour in C++.
float Bits(std::uint32_t bits) {
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The journal's records as the server's reads of the file take them: its batches counted,
// the last one's net and verdict, and the running order followed.
void FromJournal(ScaleRegisters& registers, const std::vector<JournalRecord>& records) {
  // `running` starts empty and is carried from record to record, so the records must come in the
  // journal's order.
  JournalBatches batches;
  std::optional<OrderProgress> running;
  for (const JournalRecord& record : records) {
    // Every record goes to FollowOrder before the batch filter, because an order's start and end
    // are no batch records and would otherwise be skipped.
    FollowOrder(running, record);
    if (record.kind != kind::kBatch) continue;
    ++batches.count;
    // Each batch overwrites the net and the verdict, so the newest one stands. A batch without a
    // verdict also clears the verdict of the batch before it.
    batches.lastNetKg = record.Number("net_kg");
    batches.lastVerdict = BatchVerdictOf(record);
  }
  registers.JournalBatchesKnown(batches);
  registers.JournalOrderKnown(running);
}

// The reverse of Bits: the pattern a float register pair must hold, so a test can check the high
// and the low word separately.
std::uint32_t FloatBits(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

// Each test builds its own map, or its own clock and registers, so no value passes from one test
// or data row to the next. A slot named `x_data` fills the table from which Qt Test runs `x` once
// per row.
class TestModbusCore : public QObject {
  Q_OBJECT

 private slots:
  // In the rows with `ok` false the address and port are only fillers; the test returns before it
  // fetches them.
  void endpoint_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    // A port alone listens on the loopback address; being reachable from other machines takes an
    // explicit address, as in the next rows.
    QTest::newRow("port alone") << "5020" << true << "127.0.0.1" << 5020;
    QTest::newRow("all interfaces") << "0.0.0.0:502" << true << "0.0.0.0" << 502;
    QTest::newRow("an interface") << "192.168.1.20:1502" << true << "192.168.1.20" << 1502;
    QTest::newRow("ipv6") << "[::1]:5020" << true << "::1" << 5020;
    QTest::newRow("highest port") << "65535" << true << "127.0.0.1" << 65535;
    QTest::newRow("port 0") << "0" << false << "" << 0;
    QTest::newRow("port too high") << "65536" << false << "" << 0;
    QTest::newRow("empty") << "" << false << "" << 0;
    QTest::newRow("no port") << "127.0.0.1:" << false << "" << 0;
    // A lenient number conversion would accept the sign, so the port has to be checked as digits.
    QTest::newRow("signed port") << "+502" << false << "" << 0;
    QTest::newRow("host name") << "localhost:502" << false << "" << 0;
    QTest::newRow("octet too big") << "10.0.0.256:502" << false << "" << 0;
    QTest::newRow("three octets") << "10.0.0:502" << false << "" << 0;
    // Without brackets the text is ambiguous: "::1:502" is itself a valid IPv6 address, so no port
    // can be split off.
    QTest::newRow("ipv6 without brackets") << "::1:502" << false << "" << 0;
  }
  void endpoint() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    std::string error;
    // A refusal must come with a text in `error`, which is checked for every refused row.
    const auto endpoint = ParseModbusEndpoint(text.toStdString(), error);
    QCOMPARE(endpoint.has_value(), ok);
    if (!ok) {
      QVERIFY(!error.empty());
      return;
    }
    QFETCH(QString, address);
    QFETCH(int, port);
    QCOMPARE(QString::fromStdString(endpoint->address), address);
    QCOMPARE(int(endpoint->port), port);
  }

  void encoding() {
    ModbusRegisterMap map;
    // Not read yet: NaN floats, 0x80000000 integers.
    QVERIFY(std::isnan(map.Float(kRegWeightKg)));
    QVERIFY(std::isnan(map.Float(kRegLastBatchKg)));
    // 0x80000000 is the least int32, given up as a value to mean "none". In single registers it
    // reads as 0x8000 followed by 0x0000.
    QCOMPARE(map.Uint32(kRegWeightG), 0x80000000u);
    QCOMPARE(map.At(kRegTotalKg), 0x8000);
    QCOMPARE(map.At(kRegTotalKg + 1), 0x0000);
    // High word first: 1.0f is 0x3F800000.
    map.SetFloat(kRegSumKg, 1.0);
    QCOMPARE(map.At(kRegSumKg), 0x3F80);
    QCOMPARE(map.At(kRegSumKg + 1), 0x0000);
    // -12.5 has an exact binary form, so the comparison after the round trip can be exact.
    map.SetFloat(kRegDose, -12.5);
    QCOMPARE(Bits(map.Uint32(kRegDose)), -12.5f);
    // The fraction goes and the sign fills the high word: -1234 is 0xFFFFFB2E in two's complement,
    // so the words are 0xFFFF and 0xFB2E.
    map.SetInt32(kRegWeightG, -1234.4);
    QCOMPARE(map.At(kRegWeightG), 0xFFFF);
    QCOMPARE(map.At(kRegWeightG + 1), 0xFB2E);  // -1234
    // 70000 is 65536 + 4464, so the high word is 1 and the low word 0x1170.
    map.SetInt32(kRegSumG, 70000.0);
    QCOMPARE(map.At(kRegSumG), 0x0001);
    QCOMPARE(map.At(kRegSumG + 1), 0x1170);
    // Beyond int32 there is no value to give.
    map.SetInt32(kRegSumG, 3e9);
    // 3e9 is above 2147483647. The register takes the "none" mark; the 70000 written before does
    // not stay, and no wrapped number appears.
    QCOMPARE(map.Uint32(kRegSumG), 0x80000000u);
    map.SetUint32(kRegBatches, 0x00012345u);
    QCOMPARE(map.At(kRegBatches), 0x0001);
    QCOMPARE(map.At(kRegBatches + 1), 0x2345);
  }

  // `request` is what follows the function code: for a read, the first register and the count, two
  // bytes each, high byte first. "00020002" asks for registers 2 and 3. A refusal answers with the
  // function code plus 0x80 and a single byte, the exception code.
  void answers_data() {
    QTest::addColumn<int>("function");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("answerFunction");
    QTest::addColumn<QByteArray>("answer");
    const QByteArray two = QByteArray::fromHex(
        "04"
        "3f80"
        "0000");  // byte count, 2 words
    QTest::newRow("03 reads") << 0x03 << QByteArray::fromHex("00020002") << 0x03 << two;
    QTest::newRow("04 reads the same") << 0x04 << QByteArray::fromHex("00020002") << 0x04 << two;
    // 0x24 is register 36, the last of 37; a read of one there must still work, while the next
    // row's count of two would need register 37.
    QTest::newRow("the last register")
        << 0x03 << QByteArray::fromHex("00240001") << 0x03 << QByteArray::fromHex("020000");
    QTest::newRow("past the end") << 0x03 << QByteArray::fromHex("00240002") << 0x83
                                  << QByteArray::fromHex("02");
    QTest::newRow("outside") << 0x04 << QByteArray::fromHex("00250001") << 0x84
                             << QByteArray::fromHex("02");
    // 0xffff plus a count of 1 is 65536, which is 0 in 16 bits. The end of the range has to be
    // computed wider than that, or this read would seem to lie inside the map.
    QTest::newRow("far outside") << 0x03 << QByteArray::fromHex("ffff0001") << 0x83
                                 << QByteArray::fromHex("02");
    QTest::newRow("count 0") << 0x03 << QByteArray::fromHex("00000000") << 0x83
                             << QByteArray::fromHex("03");
    // 125 registers are the most one read may ask for. 126 also runs past the map, yet the answer
    // is 03 and not 02: the count is judged before the range.
    QTest::newRow("count 126") << 0x03 << QByteArray::fromHex("0000007e") << 0x83
                               << QByteArray::fromHex("03");
    // Three bytes where a read needs four: the length is checked before the fourth byte is
    // touched.
    QTest::newRow("short request")
        << 0x03 << QByteArray::fromHex("000000") << 0x83 << QByteArray::fromHex("03");
    QTest::newRow("05 write coil")
        << 0x05 << QByteArray::fromHex("0000ff00") << 0x85 << QByteArray::fromHex("01");
    QTest::newRow("06 write register")
        << 0x06 << QByteArray::fromHex("00000001") << 0x86 << QByteArray::fromHex("01");
    QTest::newRow("15 write coils")
        << 0x0F << QByteArray::fromHex("000000080101") << 0x8F << QByteArray::fromHex("01");
    QTest::newRow("16 write registers")
        << 0x10 << QByteArray::fromHex("0000000102abcd") << 0x90 << QByteArray::fromHex("01");
    // Function 23 also reads, but it is refused whole with 01, as the plain writes are; none of
    // its read part is answered.
    QTest::newRow("23 read/write") << 0x17 << QByteArray::fromHex("000000010000000102abcd") << 0x97
                                   << QByteArray::fromHex("01");
    QTest::newRow("01 read coils")
        << 0x01 << QByteArray::fromHex("00000001") << 0x81 << QByteArray::fromHex("01");
  }
  void answers() {
    QFETCH(int, function);
    QFETCH(QByteArray, request);
    QFETCH(int, answerFunction);
    QFETCH(QByteArray, answer);
    ModbusRegisterMap map;
    map.SetFloat(kRegSumKg, 1.0);
    map.SetWord(kRegSilenceS, 0);
    // A copy to compare with afterwards: no request, the writes included, may change a register.
    const ModbusRegisterMap before = map;
    const ModbusAnswer got =
        AnswerModbusRequest(static_cast<std::uint8_t>(function),
                            reinterpret_cast<const std::uint8_t*>(request.constData()),
                            static_cast<std::size_t>(request.size()), map);
    QCOMPARE(int(got.function), answerFunction);
    QCOMPARE(
        QByteArray(reinterpret_cast<const char*>(got.data.data()), int(got.data.size())).toHex(),
        answer.toHex());
    QVERIFY(map.words() == before.words());
  }

  void wholeMapInOneRead() {
    ModbusRegisterMap map;
    // The count goes in the low byte with a zero high byte, which holds as long as the map has at
    // most 255 registers.
    const std::uint8_t request[] = {0x00, 0x00, 0x00, kRegisterCount};
    const ModbusAnswer got = AnswerModbusRequest(kReadInputRegisters, request, 4, map);
    QCOMPARE(int(got.function), int(kReadInputRegisters));
    // One byte for the byte count, then two per register: 1 + 2 * 37 = 75.
    QCOMPARE(int(got.data.size()), 1 + 2 * kRegisterCount);
    // Register r starts at byte 1 + 2 * r of the answer. Nothing was set in this map, so the
    // weight shows 0x80, the first byte of its "none" mark.
    QCOMPARE(int(got.data[1 + 2 * kRegWeightG]), 0x80);
  }

  // What a client sent so far, framed into requests: each complete one answered with its
  // transaction id and unit id, a request still arriving left for later, a stream that
  // cannot be framed told.
  void frames_data() {
    // The spaces in the hex texts only part the fields; fromHex skips them. `consumed` is how many
    // bytes the caller may drop, and `malformed` says that the stream cannot be followed any
    // further.
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArray>("answers");
    QTest::addColumn<int>("consumed");
    QTest::addColumn<bool>("malformed");
    // Register 2 and 3 hold 1.0f: 3f80 0000.
    const QByteArray read1 = QByteArray::fromHex("1234 0000 0006 01 03 00020002");
    const QByteArray answer1 = QByteArray::fromHex("1234 0000 0007 01 03 04 3f800000");
    QTest::newRow("one read") << read1 << answer1 << 12 << false;
    QTest::newRow("two in one segment, units 0 and 255")
        << QByteArray::fromHex("0001 0000 0006 00 04 00020001 0002 0000 0006 ff 03 00030001")
        << QByteArray::fromHex("0001 0000 0005 00 04 02 3f80 0002 0000 0005 ff 03 02 0000") << 24
        << false;
    // Too short to judge is not malformed: nothing is consumed, and the bytes must be offered
    // again together with what arrives later.
    QTest::newRow("half a header") << read1.left(5) << QByteArray() << 0 << false;
    QTest::newRow("header, half a PDU") << read1.left(9) << QByteArray() << 0 << false;
    // Only the 12 bytes of the whole request are consumed; the 8 after them stay for the next
    // call.
    QTest::newRow("one and the start of the next")
        << read1 + read1.left(8) << answer1 << 12 << false;
    // A refused write is still consumed to its end, 6 + 11 = 17 bytes; otherwise its data would be
    // taken for the next header.
    QTest::newRow("16 write refused, unit 17")
        << QByteArray::fromHex("0900 0000 000b 11 10 0000000204 00010002")
        << QByteArray::fromHex("0900 0000 0003 11 90 01") << 17 << false;
    QTest::newRow("06 write refused")
        << QByteArray::fromHex("0901 0000 0006 01 06 00000001")
        << QByteArray::fromHex("0901 0000 0003 01 86 01") << 12 << false;
    QTest::newRow("read outside the map")
        << QByteArray::fromHex("0a00 0000 0006 07 04 00250001")
        << QByteArray::fromHex("0a00 0000 0003 07 84 02") << 12 << false;
    // The shortest frame that can be answered: length 2 is the unit id and a function code with no
    // data.
    QTest::newRow("function code alone")
        << QByteArray::fromHex("0a01 0000 0002 01 2b")
        << QByteArray::fromHex("0a01 0000 0003 01 ab 01") << 8 << false;
    QTest::newRow("protocol id 1")
        << QByteArray::fromHex("0001 0001 0006 01 03 00000001") << QByteArray() << 0 << true;
    // Length 1 leaves room for the unit id but not for a function code, so there is nothing to
    // answer.
    QTest::newRow("length 1") << QByteArray::fromHex("0001 0000 0001 01") << QByteArray() << 0
                              << true;
    // 254 is the largest length, a unit id and a PDU of 253 bytes. The frame is rejected from its
    // header, although only two of the 255 announced bytes are there.
    QTest::newRow("length 255") << QByteArray::fromHex("0001 0000 00ff 01 03") << QByteArray() << 0
                                << true;
    // The good request is answered and consumed before the trouble is told. In the noise the third
    // and fourth byte fall on the protocol id, which is then 0x5420 instead of 0.
    QTest::newRow("a read, then noise")
        << read1 + QByteArray::fromHex("474554202f20485454") << answer1 << 12 << true;
  }
  void frames() {
    QFETCH(QByteArray, received);
    QFETCH(QByteArray, answers);
    QFETCH(int, consumed);
    QFETCH(bool, malformed);
    ModbusRegisterMap map;
    map.SetFloat(kRegSumKg, 1.0);
    const ModbusRegisterMap before = map;
    const ModbusTcpAnswers got =
        AnswerModbusTcpFrames(reinterpret_cast<const std::uint8_t*>(received.constData()),
                              static_cast<std::size_t>(received.size()), map);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(got.frames.data()), int(got.frames.size()))
                 .toHex(' '),
             answers.toHex(' '));
    // Checked even when the stream is malformed: the bytes counted here are just those of the
    // requests already answered.
    QCOMPARE(int(got.consumed), consumed);
    QCOMPARE(got.malformed, malformed);
    QVERIFY(map.words() == before.words());
  }

  // The values as the form shows them: the weight to three places, the sum to two.
  void valuesAsShown_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("floatAt");
    QTest::addColumn<double>("shown");
    QTest::addColumn<int>("intAt");
    QTest::addColumn<qint64>("whole");
    // Marks a parameter that has a float register only; its `whole` is then not compared.
    const int none = -1;
    QTest::newRow("weight") << int(ConsoleEventKind::WeightRead) << 0 << 123.4567 << ""
                            << int(kRegWeightKg) << 123.457 << int(kRegWeightG) << 123457LL;
    QTest::newRow("negative weight") << int(ConsoleEventKind::WeightRead) << 0 << -0.25 << ""
                                     << int(kRegWeightKg) << -0.25 << int(kRegWeightG) << -250LL;
    // The integer follows the rounded value and not the raw one: 1500.256 is shown as 1500.26, so
    // the register holds 1500260 and not 1500256.
    QTest::newRow("sum") << int(ConsoleEventKind::SumRead) << 0 << 1500.256 << "" << int(kRegSumKg)
                         << 1500.26 << int(kRegSumG) << 1500260LL;
    QTest::newRow("total") << int(ConsoleEventKind::TotalRead) << 0 << 12.345 << ""
                           << int(kRegTotalT) << 12.345 << int(kRegTotalKg) << 12345LL;
    QTest::newRow("residual") << int(ConsoleEventKind::ParamRead) << 1 << 2.5 << "    2,500"
                              << int(kRegResidual) << 2.5 << none << 0LL;
    // `value` is 0.0 on purpose: 80.5 can only come from the text, with its decimal comma.
    QTest::newRow("limit") << int(ConsoleEventKind::ParamRead) << 2 << 0.0 << "  80,5"
                           << int(kRegLimit) << 80.5 << none << 0LL;
    QTest::newRow("dose") << int(ConsoleEventKind::ParamRead) << 3 << 50.0 << "   50,000"
                          << int(kRegDose) << 50.0 << none << 0LL;
  }
  void valuesAsShown() {
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(double, value);
    QFETCH(QString, text);
    QFETCH(int, floatAt);
    QFETCH(double, shown);
    QFETCH(int, intAt);
    QFETCH(qint64, whole);
    FakeSteadyClock clock;
    ScaleRegisters registers(clock);
    registers.Report(Event(static_cast<ConsoleEventKind>(kind), value,
                           static_cast<std::uint8_t>(code), text.toStdString()));
    // The expected value is narrowed to float first, since 123.457 as a double differs from the
    // single the register holds.
    QCOMPARE(registers.map().Float(static_cast<std::uint16_t>(floatAt)), float(shown));
    if (intAt >= 0) {
      // The cast through int32 brings the sign back; without it -250 would read as 4294967046.
      QCOMPARE(qint64(std::int32_t(registers.map().Uint32(static_cast<std::uint16_t>(intAt)))),
               whole);
    }
  }

  void limitThatIsNoNumberIsNaN() {
    FakeSteadyClock clock;
    ScaleRegisters registers(clock);
    // A valid limit goes in first, so the NaN at the end shows that the old 80.5 was removed and
    // not merely that none was ever set.
    registers.Report(Event(ConsoleEventKind::ParamRead, 0.0, 2, "  80,5"));
    registers.Report(Event(ConsoleEventKind::ParamRead, 0.0, 2, "  --"));
    QVERIFY(std::isnan(registers.map().Float(kRegLimit)));
  }

  void statusBitsAndAlarm() {
    FakeSteadyClock clock;
    ScaleRegisters registers(clock);
    // Reads the map anew at each call, so every check sees the status after the latest event.
    const auto status = [&] { return registers.map().At(kRegStatus); };
    QCOMPARE(status(), 0);
    registers.LinkChanged(true);
    registers.JournalChanged(true);
    QCOMPARE(status(), kStatusLinkUp | kStatusJournalOk);
    registers.Report(Event(ConsoleEventKind::WeightRead, 1.0, 0, {}, true));
    registers.Report(Event(ConsoleEventKind::ReplyAccepted, 0.0, 0, {}, true));
    // Compared as a whole word and not bit by bit, so a stray alarm bit would fail here too.
    QCOMPARE(status(), kStatusLinkUp | kStatusJournalOk | kStatusDosing | kStatusFresh);
    registers.Report(Event(ConsoleEventKind::AlarmRaised, 0.0, 10));
    QVERIFY(status() & kStatusAlarm);
    QCOMPARE(registers.map().At(kRegAlarmCode), 10);
    // A value read keeps the banner; an accepted reply takes it down, as on the form.
    registers.Report(Event(ConsoleEventKind::WeightRead, 1.0, 0, {}, false));
    QVERIFY(status() & kStatusAlarm);
    QVERIFY(!(status() & kStatusDosing));
    // This reply carries no dosing and no code. It takes down both the alarm bit and the alarm
    // code, so the two registers never disagree.
    registers.Report(Event(ConsoleEventKind::ReplyAccepted));
    QVERIFY(!(status() & kStatusAlarm));
    QCOMPARE(registers.map().At(kRegAlarmCode), 0);
    registers.LinkChanged(false);
    registers.JournalChanged(false);
    QVERIFY(!(status() & (kStatusLinkUp | kStatusJournalOk)));
  }

  void heartbeatWraps() {
    FakeSteadyClock clock;
    ScaleRegisters registers(clock);
    QCOMPARE(registers.map().At(kRegHeartbeat), 0);
    registers.Tick();
    QCOMPARE(registers.map().At(kRegHeartbeat), 1);
    // Starts at 1 because one tick is already counted: 65535 more make 65536, which is 0 in a
    // 16-bit register.
    for (int i = 1; i < 65536; ++i) registers.Tick();
    QCOMPARE(registers.map().At(kRegHeartbeat), 0);
    registers.Tick();
    QCOMPARE(registers.map().At(kRegHeartbeat), 1);
  }

  // No accepted reply for 500 ms clears the fresh bit at the next tick; the seconds of
  // silence count on and stop at 65535.
  void freshnessAndSilence() {
    FakeSteadyClock clock;
    ScaleRegisters registers(clock);
    const auto fresh = [&] { return (registers.map().At(kRegStatus) & kStatusFresh) != 0; };
    QVERIFY(!fresh());
    // Whole seconds only: 2500 ms give 2. The register moves at a tick, so the tick is needed
    // after the clock is set on.
    clock.now += 2500;
    registers.Tick();
    QCOMPARE(registers.map().At(kRegSilenceS), 2);  // counted from the start
    // An accepted reply acts at once, with no tick: the fresh bit is set and the silence returns
    // to 0.
    registers.Report(Event(ConsoleEventKind::ReplyAccepted));
    QVERIFY(fresh());
    QCOMPARE(registers.map().At(kRegSilenceS), 0);
    clock.now += 499;
    registers.Tick();
    QVERIFY(fresh());
    // The 500th millisecond already counts as stale; 499 was the last fresh one.
    clock.now += 1;
    registers.Tick();
    QVERIFY(!fresh());
    // Values and alarms are no reply accepted.
    registers.Report(Event(ConsoleEventKind::WeightRead, 1.0));
    registers.Report(Event(ConsoleEventKind::AlarmRaised, 0.0, 8));
    registers.Tick();
    QVERIFY(!fresh());
    // 500 + 1500 ms since the accepted reply make 2 s. Had the weight or the alarm above restarted
    // the count, it would be 1.
    clock.now += 1500;
    registers.Tick();
    QCOMPARE(registers.map().At(kRegSilenceS), 2);
    // 100002 s of silence do not fit in 16 bits. The register stays at its top, since a wrapped
    // value would look like a short silence.
    clock.now += 100000LL * 1000;
    registers.Tick();
    QCOMPARE(registers.map().At(kRegSilenceS), 65535);
    registers.Report(Event(ConsoleEventKind::ReplyAccepted));
    QVERIFY(fresh());
    QCOMPARE(registers.map().At(kRegSilenceS), 0);
  }

  // Without a journal, batches are decided here by the journal's rules, from the start: a
  // growth of the sum by the batch step, recorded with the total read after it.
  void batchesWithoutJournal() {
    FakeSteadyClock clock;
    ScaleRegisters registers(clock, BatchSource::OwnRules);
    const auto count = [&] { return registers.map().Uint32(kRegBatches); };
    QCOMPARE(count(), 0u);
    QVERIFY(std::isnan(registers.map().Float(kRegLastBatchKg)));
    // There is no earlier sum to compare with, so the 100 kg already on the scale's sum are not
    // taken for a batch.
    registers.Report(Event(ConsoleEventKind::SumRead, 100.0));  // a baseline only
    QCOMPARE(count(), 0u);
    registers.Report(Event(ConsoleEventKind::SumRead, 150.5));
    // The batch is recorded with the total read after it, as in the journal.
    QCOMPARE(count(), 0u);
    registers.Report(Event(ConsoleEventKind::TotalRead, 1.5));
    QCOMPARE(count(), 1u);
    QCOMPARE(registers.map().Float(kRegLastBatchKg), 50.5f);
    // The same sum again is no growth, so the total that follows has no batch to complete.
    registers.Report(Event(ConsoleEventKind::SumRead, 150.5));  // no growth
    registers.Report(Event(ConsoleEventKind::TotalRead, 1.5));
    QCOMPARE(count(), 1u);
    // The growth is measured from the last sum, 175.5 - 150.5 = 25, and not from the first
    // baseline of 100.
    registers.Report(Event(ConsoleEventKind::SumRead, 175.5));
    registers.Report(Event(ConsoleEventKind::TotalRead, 1.6));
    QCOMPARE(count(), 2u);
    QCOMPARE(registers.map().Float(kRegLastBatchKg), 25.0f);
    // A journal's count means nothing to a server that keeps none.
    registers.JournalBatchesKnown({41, 12.0, std::nullopt});
    QCOMPARE(count(), 2u);
  }

  // With a journal, the count is its batch records as committed, whatever the sum does
  // here: no rules of the server's own, which would start without the journal's last sum.
  void batchesFromTheJournal() {
    FakeSteadyClock clock;
    ScaleRegisters registers(clock, BatchSource::Journal);
    const auto count = [&] { return registers.map().Uint32(kRegBatches); };
    QCOMPARE(count(), 0u);
    // The same readings that make one batch under the server's own rules; here they must leave the
    // count at 0 and the last batch at NaN.
    registers.Report(Event(ConsoleEventKind::SumRead, 100.0));
    registers.Report(Event(ConsoleEventKind::SumRead, 150.5));
    registers.Report(Event(ConsoleEventKind::TotalRead, 1.5));
    QCOMPARE(count(), 0u);
    QVERIFY(std::isnan(registers.map().Float(kRegLastBatchKg)));
    registers.JournalBatchesKnown({15, 33.25, std::nullopt});
    QCOMPARE(count(), 15u);
    QCOMPARE(registers.map().Float(kRegLastBatchKg), 33.25f);
    // The journal gives the whole count and not an addition: after 15 the register shows 16, not
    // 31.
    registers.JournalBatchesKnown({16, 50.5, std::nullopt});
    QCOMPARE(count(), 16u);
    QCOMPARE(registers.map().Float(kRegLastBatchKg), 50.5f);
    // Another file (a port switch) counts from its own records.
    registers.JournalBatchesKnown({});
    QCOMPARE(count(), 0u);
    QVERIFY(std::isnan(registers.map().Float(kRegLastBatchKg)));
  }

  // Registers 26-36: the running order as the journal's records say it, in the map's own
  // encoding (32-bit values high word first, floats IEEE 754 single), and the last batch's
  // verdict.
  void orderRegisters_data() {
    // The journal is written as steps: "s3" starts an order of 3 batches, "t50" one of 50 kg,
    // "b12.02" is a batch with that net, "g30.00" a flagged batch, "e" the order's end. Verdict 0
    // is none, 1 in, 2 under, 3 over.
    QTest::addColumn<QString>("journal");
    QTest::addColumn<int>("running");
    QTest::addColumn<uint>("batchesDone");
    QTest::addColumn<uint>("batchesPlanned");
    QTest::addColumn<float>("kgDone");
    QTest::addColumn<float>("kgPlanned");
    QTest::addColumn<int>("outOfTolerance");
    QTest::addColumn<int>("verdict");
    QTest::newRow("no order") << "" << 0 << 0u << 0u << 0.0f << 0.0f << 0 << 0;
    QTest::newRow("a batch outside an order")
        << "b12.00" << 0 << 0u << 0u << 0.0f << 0.0f << 0 << 0;
    // The test order plans 12 kg a batch, so 3 batches give 36 kg planned.
    QTest::newRow("started, no batch yet") << "s3" << 1 << 0u << 3u << 0.0f << 36.0f << 0 << 0;
    QTest::newRow("batches planned, in")
        << "s3 b12.02" << 1 << 1u << 3u << 12.02f << 36.0f << 0 << 1;
    // Added as doubles and narrowed once at the end; a sum of two floats could differ in the last
    // bit from the register.
    QTest::newRow("batches planned, over")
        << "s3 b12.02 b12.10" << 1 << 2u << 3u << float(12.02 + 12.10) << 36.0f << 1 << 3;
    // An order planned by weight has no planned number of batches, so that register pair stays 0.
    QTest::newRow("total_kg, under") << "t50 b11.90" << 1 << 1u << 0u << 11.9f << 50.0f << 1 << 2;
    // The flagged batch counts in the batches and in the kilograms, 12.10 + 30.00 = 42.1, but not
    // as out of tolerance: the 1 comes from the 12.10 before it.
    QTest::newRow("flagged: no verdict")
        << "s3 b12.10 g30.00" << 1 << 2u << 3u << 42.1f << 36.0f << 1 << 0;
    // The end clears the order's registers, while the verdict stays, because it belongs to the
    // last batch and not to the order.
    QTest::newRow("after the order's end")
        << "s2 b12.00 b12.10 e" << 0 << 0u << 0u << 0.0f << 0.0f << 0 << 3;
    QTest::newRow("the next order started")
        << "s2 b12.00 b11.90 e s3" << 1 << 0u << 3u << 0.0f << 36.0f << 0 << 2;
  }
  void orderRegisters() {
    QFETCH(QString, journal);
    QFETCH(int, running);
    QFETCH(uint, batchesDone);
    QFETCH(uint, batchesPlanned);
    QFETCH(float, kgDone);
    QFETCH(float, kgPlanned);
    QFETCH(int, outOfTolerance);
    QFETCH(int, verdict);
    test::OrderJournalKit kit;
    int orders = 0;
    for (const QString& step : journal.split(' ', Qt::SkipEmptyParts)) {
      const double number = step.mid(1).toDouble();
      // The number grows with every step and not with every order, so ids are unique but have
      // gaps: in "s2 b12.00 b11.90 e s3" the orders get 1 and 5.
      const std::string id = "З-" + std::to_string(++orders);
      switch (step.front().toLatin1()) {
        case 's':
          kit.Start(test::TestOrder(id, std::int64_t(number)));
          break;
        case 't':
          kit.Start(test::TestOrder(id, std::nullopt, number));
          break;
        case 'b':
          kit.Batch(number);
          break;
        case 'g':
          kit.Batch(number, true);
          break;
        case 'e':
          kit.End();
          break;
        default:
          QFAIL("unknown step");
      }
    }
    FakeSteadyClock clock;
    ScaleRegisters registers(clock, BatchSource::Journal);
    FromJournal(registers, kit.records);
    const ModbusRegisterMap& map = registers.map();
    QCOMPARE(int(map.At(kRegOrderRunning)), running);
    // Some pairs are checked word by word and others joined by Uint32 or Float, so a swapped word
    // order cannot hide behind a reader that swaps it back.
    QCOMPARE(int(map.At(kRegOrderBatchesDone)), int(batchesDone >> 16));
    QCOMPARE(int(map.At(kRegOrderBatchesDone + 1)), int(batchesDone & 0xFFFF));
    QCOMPARE(map.Uint32(kRegOrderBatchesPlanned), std::uint32_t(batchesPlanned));
    QCOMPARE(int(map.At(kRegOrderKgDone)), int(FloatBits(kgDone) >> 16));
    QCOMPARE(int(map.At(kRegOrderKgDone + 1)), int(FloatBits(kgDone) & 0xFFFF));
    QCOMPARE(map.Float(kRegOrderKgPlanned), kgPlanned);
    QCOMPARE(int(map.At(kRegOrderOutOfTolerance)), outOfTolerance);
    QCOMPARE(int(map.At(kRegLastVerdict)), verdict);
    // The registers before 26 keep their meaning: the journal's batches.
    QCOMPARE(map.Uint32(kRegBatches),
             std::uint32_t(
                 std::count_if(kit.records.begin(), kit.records.end(),
                               [](const JournalRecord& r) { return r.kind == kind::kBatch; })));
  }

  // Counts past 16 bits take both words, high first; the out-of-tolerance count saturates.
  void orderCountsPastSixteenBits() {
    FakeSteadyClock clock;
    ScaleRegisters registers(clock, BatchSource::Journal);
    OrderProgress progress(test::TestOrder("З-1", 100000));
    // 13.0 kg is out of tolerance for the test order, so both counts reach 70000.
    for (int n = 0; n < 70000; ++n) progress.Count(13.0, false);
    registers.JournalOrderKnown(progress);
    // 70000 is 1 * 65536 + 4464, so the high word is 1.
    QCOMPARE(int(registers.map().At(kRegOrderBatchesDone)), 1);
    QCOMPARE(int(registers.map().At(kRegOrderBatchesDone + 1)), 70000 - 65536);
    QCOMPARE(registers.map().Uint32(kRegOrderBatchesPlanned), 100000u);
    // This count has a single register. It stops at 65535, where wrapping would show 4464.
    QCOMPARE(int(registers.map().At(kRegOrderOutOfTolerance)), 65535);
    registers.JournalOrderKnown(std::nullopt);
    QCOMPARE(registers.map().Uint32(kRegOrderBatchesDone), 0u);
    QCOMPARE(int(registers.map().At(kRegOrderRunning)), 0);
  }
};

// Runs the slots under a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestModbusCore)
#include "tst_modbuscore.moc"

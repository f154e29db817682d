// The Qt server as a client's socket sees it, byte for byte: requests in one segment or
// split across several, each answered once with its transaction id and unit id, writes
// refused, a stream that is no Modbus dropped; and Qt's own path (processRequest)
// answering as the socket's does.
#include <QModbusTcpServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "ModbusRegisterMap.h"
#include "ReadOnlyModbusServer.h"

using namespace ormik;

namespace {

// Qt's path, reachable from the test.
class ExposedServer : public ReadOnlyModbusServer {
 public:
  using ReadOnlyModbusServer::processRequest;
  using ReadOnlyModbusServer::ReadOnlyModbusServer;
};

// Reads from `socket` until `count` bytes came or 10 s passed; what came. The loop turns
// meanwhile: the server is on this thread.
QByteArray ReadBytes(QTcpSocket& socket, int count) {
  QByteArray got;
  QElapsedTimer waited;
  waited.start();
  while (got.size() < count && waited.elapsed() < 10000) {
    got += socket.read(count - got.size());
    if (got.size() < count) QTest::qWait(5);
  }
  return got;
}

}  // namespace

class TstModbusTcp : public QObject {
  Q_OBJECT

  ModbusRegisterMap map_;
  ExposedServer* server_ = nullptr;
  quint16 port_ = 0;

 private slots:
  void init() {
    map_.SetFloat(kRegSumKg, 1.0);
    map_.SetWord(kRegHeartbeat, 0xBEEF);
    server_ = new ExposedServer(map_);
    server_->setConnectionParameter(QModbusDevice::NetworkAddressParameter,
                                    QStringLiteral("127.0.0.1"));
    server_->setConnectionParameter(QModbusDevice::NetworkPortParameter, 0);
    QVERIFY(server_->connectDevice());
    const auto* listener = server_->findChild<QTcpServer*>();
    QVERIFY(listener);
    port_ = listener->serverPort();
    QVERIFY(port_ != 0);
  }
  void cleanup() {
    delete server_;
    server_ = nullptr;
  }

  // Each list entry is written on its own, the loop turning in between, so that the
  // server reads them as separate segments.
  void answeredOnceEach_data() {
    QTest::addColumn<QList<QByteArray>>("segments");
    QTest::addColumn<QByteArray>("answers");
    // Unit 255 is the address Qt's own reader answers: a request it saw would be answered
    // twice.
    const QByteArray read = QByteArray::fromHex("1234 0000 0006 ff 03 00020002");
    const QByteArray readAnswer = QByteArray::fromHex("1234 0000 0007 ff 03 04 3f800000");
    QTest::newRow("one read, unit 255") << QList<QByteArray>{read} << readAnswer;
    QTest::newRow("two reads in one segment, units 0 and 255")
        << QList<QByteArray>{QByteArray::fromHex(
               "0001 0000 0006 00 04 000e0001 0002 0000 0006 ff 03 00020001")}
        << QByteArray::fromHex("0001 0000 0005 00 04 02 beef 0002 0000 0005 ff 03 02 3f80");
    QTest::newRow("a read split inside the header")
        << QList<QByteArray>{read.left(3), read.mid(3)} << readAnswer;
    QTest::newRow("a read split inside the PDU")
        << QList<QByteArray>{read.left(9), read.mid(9)} << readAnswer;
    QTest::newRow("a read and the start of the next, then the rest")
        << QList<QByteArray>{read + read.left(4), read.mid(4)} << readAnswer + readAnswer;
    QTest::newRow("16 write refused, unit 17")
        << QList<QByteArray>{QByteArray::fromHex("0900 0000 000b 11 10 000e000204 00010002")}
        << QByteArray::fromHex("0900 0000 0003 11 90 01");
    QTest::newRow("05 write refused, unit 0")
        << QList<QByteArray>{QByteArray::fromHex("0901 0000 0006 00 05 000eff00")}
        << QByteArray::fromHex("0901 0000 0003 00 85 01");
    QTest::newRow("read outside the map, unit 99")
        << QList<QByteArray>{QByteArray::fromHex("0a00 0000 0006 63 04 00190002")}
        << QByteArray::fromHex("0a00 0000 0003 63 84 02");
  }
  void answeredOnceEach() {
    QFETCH(QList<QByteArray>, segments);
    QFETCH(QByteArray, answers);
    const ModbusRegisterMap before = map_;
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port_);
    QVERIFY(client.waitForConnected(5000));
    for (const QByteArray& segment : segments) {
      client.write(segment);
      QVERIFY(client.waitForBytesWritten(5000));
      QTest::qWait(50);  // the server's loop reads what came so far
    }
    QCOMPARE(ReadBytes(client, int(answers.size())).toHex(' '), answers.toHex(' '));
    // Nothing answered twice: the next bytes are the answer to the next request.
    client.write(QByteArray::fromHex("7777 0000 0006 01 04 000e0001"));
    const QByteArray next = QByteArray::fromHex("7777 0000 0005 01 04 02 beef");
    QCOMPARE(ReadBytes(client, int(next.size())).toHex(' '), next.toHex(' '));
    QVERIFY(map_.words() == before.words());
    QCOMPARE(server_->error(), QModbusDevice::NoError);
  }

  // No Modbus client sends it and nothing after it can be framed: the client is dropped,
  // the server serves on.
  void streamThatIsNoModbusIsDropped() {
    QTcpSocket noise;
    noise.connectToHost(QHostAddress::LocalHost, port_);
    QVERIFY(noise.waitForConnected(5000));
    noise.write("GET / HTTP/1.0\r\n\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(noise.state(), QAbstractSocket::UnconnectedState, 10000);
    QCOMPARE(noise.bytesAvailable(), 0);

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port_);
    QVERIFY(client.waitForConnected(5000));
    client.write(QByteArray::fromHex("0001 0000 0006 01 04 000e0001"));
    const QByteArray answer = QByteArray::fromHex("0001 0000 0005 01 04 02 beef");
    QCOMPARE(ReadBytes(client, int(answer.size())).toHex(' '), answer.toHex(' '));
  }

  void qtPathAnswersAlike_data() {
    QTest::addColumn<int>("function");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("answerFunction");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("04 read") << 0x04 << QByteArray::fromHex("000e0001") << 0x04
                             << QByteArray::fromHex("02beef");
    QTest::newRow("03 read") << 0x03 << QByteArray::fromHex("00020002") << 0x03
                             << QByteArray::fromHex("043f800000");
    QTest::newRow("06 write") << 0x06 << QByteArray::fromHex("000e0001") << 0x86
                              << QByteArray::fromHex("01");
    QTest::newRow("outside") << 0x03 << QByteArray::fromHex("001a0001") << 0x83
                             << QByteArray::fromHex("02");
  }
  void qtPathAnswersAlike() {
    QFETCH(int, function);
    QFETCH(QByteArray, request);
    QFETCH(int, answerFunction);
    QFETCH(QByteArray, answer);
    const QModbusResponse response = server_->processRequest(
        QModbusRequest(static_cast<QModbusPdu::FunctionCode>(function), request));
    QCOMPARE(int(response.functionCode()) | (response.isException() ? 0x80 : 0), answerFunction);
    QCOMPARE(response.data().toHex(), answer.toHex());
  }
};

QTEST_GUILESS_MAIN(TstModbusTcp)
#include "tst_modbustcp.moc"

// The Qt server as a client's socket sees it, byte for byte: requests in one segment or
// split across several, each answered once with its transaction id and unit id, writes
// refused, a stream that is no Modbus dropped; and Qt's own path (processRequest)
// answering as the socket's does. Then the bounds on real sockets: a client that never
// reads its answers, more clients than allowed, silent and half-sent clients (the server's
// clock is a fake one, moved by the test).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QModbusTcpServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "ModbusRegisterMap.h"
#include "ReadOnlyModbusServer.h"

using namespace ormik;

namespace {

struct FakeSteadyClock : SteadyClock {
  std::int64_t now = 1000;
  std::int64_t NowMs() override { return now; }
};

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

// True once `server` has looked at its clients' time bounds after the clock last moved: what
// it did not close then, it let be at that time.
bool BoundsLookedAt(ReadOnlyModbusServer& server) {
  QSignalSpy checked(&server, &ReadOnlyModbusServer::boundsChecked);
  return checked.wait(10 * ReadOnlyModbusServer::kCheckMs);
}

}  // namespace

class TstModbusTcp : public QObject {
  Q_OBJECT

  ModbusRegisterMap map_;
  FakeSteadyClock clock_;
  ExposedServer* server_ = nullptr;
  quint16 port_ = 0;

 private slots:
  void init() {
    map_.SetFloat(kRegSumKg, 1.0);
    map_.SetWord(kRegHeartbeat, 0xBEEF);
    server_ = new ExposedServer(map_, clock_);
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
        << QList<QByteArray>{QByteArray::fromHex("0a00 0000 0006 63 04 00240002")}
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
    QTest::newRow("outside") << 0x03 << QByteArray::fromHex("00250001") << 0x83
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

  // One socket with a 4 kB receive buffer sends reads of the whole map as fast as it can and
  // never reads. What the server holds for it stays bounded, the server stops reading it
  // (its sends block), a well-behaved client is answered meanwhile, and after 10 s (of the
  // server's clock) without its answers being taken it is dropped.
  void clientThatNeverReads() {
    const int hostile = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(hostile >= 0);
    const auto closeHostile = qScopeGuard([hostile] { ::close(hostile); });
    const int small = 4096;
    QCOMPARE(::setsockopt(hostile, SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port_);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(::connect(hostile, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    QCOMPARE(::fcntl(hostile, F_SETFL, ::fcntl(hostile, F_GETFL) | O_NONBLOCK), 0);

    QTcpSocket polite;
    polite.connectToHost(QHostAddress::LocalHost, port_);
    QVERIFY(polite.waitForConnected(5000));

    QByteArray burst;
    for (int i = 0; i < 100; ++i) burst += QByteArray::fromHex("0001 0000 0006 01 03 0000001a");
    qint64 sent = 0;
    qint64 mostHeld = 0;
    int blocked = 0;  // turns of the loop in a row in which nothing more could be sent
    QElapsedTimer waited;
    waited.start();
    while (blocked < 200 && waited.elapsed() < 60000) {
      const ssize_t n = ::send(hostile, burst.constData(), size_t(burst.size()), MSG_NOSIGNAL);
      if (n > 0) {
        sent += n;
        blocked = 0;
      } else {
        QVERIFY2(errno == EAGAIN || errno == EWOULDBLOCK, strerror(errno));
        ++blocked;
        QTest::qWait(2);
      }
      QCoreApplication::processEvents();
      mostHeld = std::max(mostHeld, server_->heldBytes());
    }
    QVERIFY2(blocked >= 200, "the server kept reading a client that never reads");
    QVERIFY(sent > 0);
    // The cap (64 kB), what one read of the socket's buffer answers, and a request begun.
    const qint64 bound = 64 * 1024 + 16 * ReadOnlyModbusServer::kReadBufferBytes + 260;
    QVERIFY2(mostHeld <= bound, qPrintable(QStringLiteral("%1 bytes held").arg(mostHeld)));
    QCOMPARE(server_->counts().clients, std::size_t(2));

    // Served meanwhile.
    polite.write(QByteArray::fromHex("0002 0000 0006 01 04 000e0001"));
    const QByteArray answer = QByteArray::fromHex("0002 0000 0005 01 04 02 beef");
    QCOMPARE(ReadBytes(polite, int(answer.size())).toHex(' '), answer.toHex(' '));

    // 9 s without progress: still there; 10 s: dropped.
    clock_.now += 9000;
    QVERIFY(BoundsLookedAt(*server_));
    QCOMPARE(server_->counts().stalled, std::uint64_t(0));
    clock_.now += 1000;
    QTRY_COMPARE_WITH_TIMEOUT(server_->counts().stalled, std::uint64_t(1), 10000);
    QCOMPARE(server_->counts().clients, std::size_t(1));
    // The hostile socket finds its connection gone.
    char sink[65536];
    ssize_t got = 1;
    QTRY_VERIFY_WITH_TIMEOUT((got = ::recv(hostile, sink, sizeof sink, 0)) == 0 ||
                                 (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK),
                             10000);
    QVERIFY(polite.state() == QAbstractSocket::ConnectedState);
  }

  // 40 connections: 32 served, the 33rd and the rest closed at once and counted; the count
  // is reported.
  void clientsBeyondTheLimit() {
    QSignalSpy reported(server_, &ReadOnlyModbusServer::countsChanged);
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < 40; ++i) {
      clients.push_back(std::make_unique<QTcpSocket>());
      clients.back()->connectToHost(QHostAddress::LocalHost, port_);
      QVERIFY(clients.back()->waitForConnected(5000));
      // One at a time, so that the order of acceptance is the order here.
      QTRY_COMPARE_WITH_TIMEOUT(server_->counts().clients + server_->counts().refused,
                                std::size_t(i + 1), 10000);
    }
    QCOMPARE(server_->counts().clients, std::size_t(32));
    QCOMPARE(server_->counts().refused, std::uint64_t(8));
    for (int i = 32; i < 40; ++i) {
      QTRY_COMPARE_WITH_TIMEOUT(clients[i]->state(), QAbstractSocket::UnconnectedState, 10000);
    }
    for (int i = 0; i < 32; ++i) {
      QCOMPARE(clients[i]->state(), QAbstractSocket::ConnectedState);
    }
    clients[31]->write(QByteArray::fromHex("0031 0000 0006 01 04 000e0001"));
    const QByteArray answer = QByteArray::fromHex("0031 0000 0005 01 04 02 beef");
    QCOMPARE(ReadBytes(*clients[31], int(answer.size())).toHex(' '), answer.toHex(' '));
    QTRY_VERIFY_WITH_TIMEOUT(reported.count() >= 1, 10000);
  }

  void silentAndHalfSentClientsClosed_data() {
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("allowedMs");
    QTest::addColumn<int>("reason");  // ModbusCloseReason
    QTest::newRow("silent") << QByteArray() << 60000 << int(ModbusCloseReason::Silent);
    QTest::newRow("a whole request, then silent")
        << QByteArray::fromHex("0001 0000 0006 01 04 000e0001") << 60000
        << int(ModbusCloseReason::Silent);
    QTest::newRow("half a request")
        << QByteArray::fromHex("0001 0000 0006 01") << 10000 << int(ModbusCloseReason::HalfFrame);
  }
  void silentAndHalfSentClientsClosed() {
    QFETCH(QByteArray, sent);
    QFETCH(int, allowedMs);
    QFETCH(int, reason);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port_);
    QVERIFY(client.waitForConnected(5000));
    QTRY_COMPARE_WITH_TIMEOUT(server_->counts().clients, std::size_t(1), 10000);
    if (!sent.isEmpty()) {
      client.write(sent);
      QVERIFY(client.waitForBytesWritten(5000));
      QTRY_VERIFY_WITH_TIMEOUT(server_->heldBytes() == 0 || sent.size() < 12, 10000);
      QTest::qWait(100);
    }
    clock_.now += allowedMs - 1;
    QVERIFY(BoundsLookedAt(*server_));
    QCOMPARE(client.state(), QAbstractSocket::ConnectedState);
    clock_.now += 1;
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QAbstractSocket::UnconnectedState, 10000);
    const ModbusClientBounds::Counts& counts = server_->counts();
    QCOMPARE(counts.silent, std::uint64_t(reason == int(ModbusCloseReason::Silent) ? 1 : 0));
    QCOMPARE(counts.halfFrame, std::uint64_t(reason == int(ModbusCloseReason::HalfFrame) ? 1 : 0));
    QCOMPARE(counts.clients, std::size_t(0));
  }
};

QTEST_GUILESS_MAIN(TstModbusTcp)
#include "tst_modbustcp.moc"

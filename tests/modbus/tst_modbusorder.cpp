// Registers 26-36, the running order, served by the module's server in this process from
// the journal's file and read by Debian's pymodbus client: an order running with batches,
// the same after a restart of the server in the middle of it, and none after its end.
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#include "JournalStore.h"
#include "ModbusClient.h"
#include "ModbusRegisterMap.h"
#include "ModbusScaleServer.h"
#include "OrderJournalKit.h"

using namespace ormik;
using namespace ormik::test;

namespace {

using Registers = std::vector<quint16>;

std::vector<int> Words(std::initializer_list<std::uint32_t> values) {
  std::vector<int> words;
  for (std::uint32_t value : values) words.push_back(int(value));
  return words;
}

int FreePort() {
  QTcpServer server;
  return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

std::uint32_t FloatBits(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

class TstModbusOrder : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  int port_ = 0;

  std::unique_ptr<ModbusScaleServer> Serve(const QString& journal) {
    ModbusServerSettings settings;
    settings.port = static_cast<quint16>(port_);
    settings.journalPath = journal;
    auto server = std::make_unique<ModbusScaleServer>(settings, [](const QString&, bool) {});
    return server->Start() ? std::move(server) : nullptr;
  }
  // Registers 26-36 as the client reads them, as whole words; empty when they cannot be read.
  std::vector<int> OrderWords() {
    const auto r = ReadRegisters(port_, 3, kRegOrderRunning, kRegisterCount - kRegOrderRunning);
    return r ? std::vector<int>(r->begin(), r->end()) : std::vector<int>{};
  }

 private slots:
  void initTestCase() {
    QString why;
    if (!HavePymodbus(why)) QSKIP(qPrintable(why));
    QVERIFY(dir_.isValid());
  }

  void orderRegistersReadByAClient() {
    port_ = FreePort();
    QVERIFY(port_ > 0);
    const QString path = dir_.filePath(QStringLiteral("journal.sqlite"));
    JournalStore store(path, QStringLiteral("writer"));
    QVERIFY(store.Open().ok);
    OrderJournalKit kit;
    kit.Start(TestOrder("З-5", 3));
    kit.Batch(12.02);
    kit.Batch(11.90);
    std::vector<JournalRecord> records = kit.records;
    JournalFault fault;
    QVERIFY(store.Append(records, fault));

    // running, batches done (2 words), planned (2), kg done (2), kg planned (2),
    // out of tolerance, last verdict (under)
    const std::uint32_t kgDone = FloatBits(float(12.02 + 11.90));
    const std::uint32_t kgPlanned = FloatBits(36.0f);
    const std::vector<int> running = Words(
        {1, 0, 2, 0, 3, kgDone >> 16, kgDone & 0xFFFF, kgPlanned >> 16, kgPlanned & 0xFFFF, 1, 2});
    {
      auto server = Serve(path);
      QVERIFY(server);
      server->JournalCommitted(3);
      QTRY_COMPARE_WITH_TIMEOUT(OrderWords(), running, 20000);
      const auto batches = ReadRegisters(port_, 4, kRegBatches, 2);
      QVERIFY(batches);
      QCOMPARE(int((*batches)[1]), 2);
    }
    // A restart in the middle of the order: the running order is read from the journal again.
    auto server = Serve(path);
    QVERIFY(server);
    QCOMPARE(OrderWords(), Words({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));  // nothing read yet
    server->JournalCommitted(3);
    QTRY_COMPARE_WITH_TIMEOUT(OrderWords(), running, 20000);

    // The last batch (in) and the order's end: no order runs; 36 is the last batch's verdict.
    kit.Batch(12.00);
    kit.End();
    std::vector<JournalRecord> rest(kit.records.end() - 2, kit.records.end());
    QVERIFY(store.Append(rest, fault));
    server->JournalCommitted(5);
    QTRY_COMPARE_WITH_TIMEOUT(OrderWords(), Words({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), 20000);
    server.reset();
    store.Close();
  }
};

QTEST_GUILESS_MAIN(TstModbusOrder)
#include "tst_modbusorder.moc"

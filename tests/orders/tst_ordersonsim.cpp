// Production orders in the program on the simulator, in real time: an order that starts by
// itself writes Доза, its batches get their verdicts from what the controller weighed, a
// batch out of tolerance is an alarm the operator acknowledges, and the result is written to
// done/. A console killed in the middle of an order continues it at its next start.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "ConsoleApplication.h"
#include "ConsoleProcess.h"
#include "FolderDrop.h"
#include "OrdersOnSim.h"
#include "SimRig.h"
#include "StoredJournal.h"

using ormik::test::ConsoleProcess;
using ormik::test::ReadJournal;
using ormik::test::SimRig;
using ormik::test::StoredRecord;

namespace {

// 3 batches of 12 kg ± 0,05 kg, started as soon as the controller answers and rests.
constexpr char kOrder[] = R"({"id":"O-1","product":"Смесь","lot":"L-7","dose_kg":12,"batches":3,)"
                          R"("tolerance_kg":0.05,"autostart":true})";

// What the controller weighs, batch by batch: in, over, in.
const QStringList kWeighed{"12.02", "12.10", "11.99"};

// Drops an order into the inbox as a writer must: a temporary name, then the rename.
bool DropOrder(const QString& ordersDir, const QByteArray& json) {
  return ormik::test::DropFile(ordersDir + "/inbox", "o-1.json", json);
}

// The simulator's arguments: the batches weigh kWeighed, and dosing stops at `limitKg`.
QStringList SimArgs(int limitKg) {
  QStringList args{"--limit", QString::number(limitKg)};
  for (const QString& kg : kWeighed)
    args << "--do"
         << "next " + kg;
  return args;
}

// The simulator's log without its weight requests, to say what went on the line.
QByteArray AllButWeights(const QByteArray& log) {
  QByteArray rest;
  for (const QByteArray& line : log.split('\n')) {
    if (!line.startsWith("ormik-sim: T0W ")) rest += line + '\n';
  }
  return rest;
}

QStringList Kinds(const QString& journal) {
  QStringList kinds;
  for (const StoredRecord& r : ReadJournal(journal)) kinds << r.kind;
  return kinds;
}

QList<StoredRecord> BatchesOf(const QString& journal, const QString& order) {
  QList<StoredRecord> batches;
  for (const StoredRecord& r : ReadJournal(journal)) {
    if (r.kind == QLatin1String("batch") && r.fields.value("order").toString() == order)
      batches << r;
  }
  return batches;
}

// The done file of O-1: completed, three batches in/over/in with their nets, and the sum.
void CheckCompletedResult(const QString& ordersDir) {
  const QJsonObject result = ormik::test::ReadJsonFile(ordersDir + "/done/O-1.json");
  QCOMPARE(result.value("status").toString(), QStringLiteral("completed"));
  QCOMPARE(result.value("product").toString(), QStringLiteral("Смесь"));
  QCOMPARE(result.value("lot").toString(), QStringLiteral("L-7"));
  const QJsonArray batches = result.value("batches").toArray();
  QCOMPARE(batches.size(), 3);
  QStringList verdicts;
  QStringList nets;
  for (const QJsonValue& b : batches) {
    verdicts << b.toObject().value("verdict").toString();
    nets << QString::number(b.toObject().value("net_kg").toDouble());
    QVERIFY(b.toObject().value("flags").toArray().isEmpty());
    QCOMPARE(b.toObject().value("hash").toString().size(), 64);
  }
  QCOMPARE(verdicts, QStringList({"in", "over", "in"}));
  QCOMPARE(nets, QStringList({"12.02", "12.1", "11.99"}));
  QCOMPARE(result.value("total_kg").toDouble(), 36.11);
  QCOMPARE(result.value("in_tolerance").toInt(), 2);
  QCOMPARE(result.value("out_of_tolerance").toInt(), 1);
  QVERIFY(QFileInfo::exists(ordersDir + "/done/O-1.csv"));
  QVERIFY(!QFileInfo::exists(ordersDir + "/inbox/o-1.json"));
}

}  // namespace

class TstOrdersOnSim : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  ormik::test::OrdersOnSim paths_;
  const QString& journal_ = paths_.journal;
  const QString& orders_ = paths_.orders;

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    paths_.Init(dir_);
  }

  // Доза is written as the order starts, before anything doses; the over batch is listed
  // for the operator with a beep and acknowledged, which the journal keeps with the login.
  void anAutostartOrderRunsToItsEnd() {
    SimRig sim;
    if (!sim.Start(dir_.filePath("ttySIM1"), SimArgs(36), 10))
      QSKIP("the simulator could not make a pseudo-terminal");
    QVERIFY(DropOrder(orders_, kOrder));
    {
      ormik::ConsoleApplication program(paths_.Options(sim));
      program.Show();
      QVERIFY(program.orders());
      QTRY_VERIFY_WITH_TIMEOUT(program.journal().runningOrder().has_value(), 20000);
      QTRY_VERIFY2_WITH_TIMEOUT(sim.RequestLog().contains("ormik-sim: T0L01200 "),
                                AllButWeights(sim.RequestLog()).constData(), 20000);
      // Written once, while the controller rested: the test has not started it yet.
      QCOMPARE(sim.RequestLog().count("T0L"), 1);

      sim.Do("start");
      QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(orders_ + "/done/O-1.json"), 60000);
      QVERIFY(!program.journal().runningOrder());

      QStringList notices;
      for (const ormik::AlarmEntry& e : program.alarms().entries()) {
        if (e.notice) notices << QString::fromStdString(e.text);
      }
      QCOMPARE(notices,
               QStringList{QStringLiteral("Партия 2 вне допуска: 12,10 кг при дозе 12,00 ± 0,05")});
      QPushButton* acknowledge = nullptr;
      for (QPushButton* b : program.window().findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Квитировать")) acknowledge = b;
      }
      QVERIFY(acknowledge);
      QVERIFY(acknowledge->isEnabled());
      acknowledge->click();
      for (const ormik::AlarmEntry& e : program.alarms().entries()) QVERIFY(!e.notice);
      QTRY_VERIFY_WITH_TIMEOUT(Kinds(journal_).contains("alarm_ack"), 10000);
    }
    CheckCompletedResult(orders_);
    QCOMPARE(sim.RequestLog().count("T0L"), 1);

    const auto records = ReadJournal(journal_);
    QStringList acks;
    for (const StoredRecord& r : records) {
      if (r.kind == QLatin1String("alarm_ack")) {
        acks << r.fields.value("text").toString();
        QVERIFY(!r.fields.value("user").toString().isEmpty());
      }
    }
    QCOMPARE(acks,
             QStringList{QStringLiteral("Партия 2 вне допуска: 12,10 кг при дозе 12,00 ± 0,05")});
    const QList<StoredRecord> batches = BatchesOf(journal_, "O-1");
    QCOMPARE(batches.size(), 3);
    QCOMPARE(batches[2].fields.value("order_batch").toInt(), 3);
    QCOMPARE(batches[2].fields.value("lot").toString(), QStringLiteral("L-7"));
  }

  // Killed after the order's first batch, the console reads the running order back from
  // its journal at the next start, writes no Доза again, and completes the order.
  void aKilledConsoleContinuesTheOrder() {
    SimRig sim;
    if (!sim.Start(dir_.filePath("ttySIM2"), SimArgs(12), 10))
      QSKIP("the simulator could not make a pseudo-terminal");
    QVERIFY(DropOrder(orders_, kOrder));
    const QStringList args{"--port", sim.link(), "--journal", journal_, "--orders", orders_};
    {
      ConsoleProcess console;
      QVERIFY(console.Start(args));
      QTRY_VERIFY_WITH_TIMEOUT(Kinds(journal_).contains("order_start"), 20000);
      QTRY_VERIFY2_WITH_TIMEOUT(sim.RequestLog().contains("ormik-sim: T0L01200 "),
                                AllButWeights(sim.RequestLog()).constData(), 20000);
      sim.Do("start");  // one batch: the controller stops at 12 kg
      QTRY_COMPARE_WITH_TIMEOUT(BatchesOf(journal_, "O-1").size(), 1, 30000);
      QVERIFY(console.Kill());
    }
    QCOMPARE(BatchesOf(journal_, "O-1").first().fields.value("verdict").toString(),
             QStringLiteral("in"));
    QVERIFY(!QFileInfo::exists(orders_ + "/done/O-1.json"));

    ConsoleProcess console;
    const qint64 before = sim.Requests();
    QVERIFY(console.Start(args));
    // Polling, with its first sum read: the next batch is one it sees.
    QTRY_VERIFY_WITH_TIMEOUT(sim.Requests() - before >= 20, 20000);
    sim.Do("limit 36");
    sim.Do("start");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(orders_ + "/done/O-1.json"), 60000);
    QVERIFY(console.Terminate());
    CheckCompletedResult(orders_);
    QCOMPARE(sim.RequestLog().count("T0L"), 1);
    QCOMPARE(Kinds(journal_).count("order_start"), 1);
  }
};

QTEST_MAIN(TstOrdersOnSim)
#include "tst_ordersonsim.moc"

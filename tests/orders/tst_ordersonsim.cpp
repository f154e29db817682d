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
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include "ConsoleApplication.h"
#include "ConsoleProcess.h"
#include "FolderDrop.h"
#include "OperatorPanel.h"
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

QList<StoredRecord> Of(const QString& journal, const char* kind) {
  QList<StoredRecord> out;
  for (const StoredRecord& r : ReadJournal(journal)) {
    if (r.kind == QLatin1String(kind)) out << r;
  }
  return out;
}

QStringList Notices(ormik::AlarmBoard& alarms) {
  QStringList notices;
  for (const ormik::AlarmEntry& e : alarms.entries()) {
    if (e.notice) notices << QString::fromStdString(e.text);
  }
  return notices;
}

// Status panel 0's tooltip line that starts with `start`; empty when there is none.
QString Panel0Line(QMainWindow& window, const QString& start) {
  const auto labels = window.statusBar()->findChildren<QLabel*>(QStringLiteral("StatusPanel0"));
  if (labels.isEmpty()) return {};
  for (const QString& line : labels.first()->toolTip().split(u'\n')) {
    if (line.startsWith(start)) return line;
  }
  return {};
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
    // The start's Доза confirmed by the controller: said once, and no alarm (above).
    const QList<StoredRecord> answers = Of(journal_, "order_dose");
    QCOMPARE(answers.size(), 1);
    QVERIFY(answers.front().fields.value("confirmed").toBool());
    QCOMPARE(answers.front().fields.value("field").toString(), QStringLiteral("01200"));
    QCOMPARE(ormik::test::ReadJsonFile(orders_ + "/done/O-1.json").value("dose_confirmed"),
             QJsonValue(true));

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

  // The order's Доза written at its start is not what the controller doses with: a Пуск
  // clicked at once takes the write's place in the console's queue, or the controller
  // answers the write but keeps its old Доза. Пуск is not held back, and nothing goes on the
  // wire that would not have; the operator is told by an alarm of the console's own, the
  // panel shows the order's Доза red, and the journal and the result say so.
  void aStartDozaNotConfirmedIsToldNotHidden_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("written");  // Доза writes on the wire
    QTest::newRow("a Пуск takes its place")
        << false << "запись Дозы не ушла: её место в очереди заняла команда «Пуск»" << 0;
    QTest::newRow("the controller keeps its Доза")
        << true << "контроллер не принял Дозу 12,00 кг: прочитано 4," << 1;
  }
  void aStartDozaNotConfirmedIsToldNotHidden() {
    QFETCH(bool, readOnly);
    QFETCH(QString, reason);
    QFETCH(int, written);
    SimRig sim;
    const QString tty = dir_.filePath(readOnly ? "ttySIM3" : "ttySIM4");
    if (!sim.Start(tty, SimArgs(12), 10)) QSKIP("the simulator could not make a pseudo-terminal");
    if (readOnly) sim.Do("readonly on");
    QVERIFY(DropOrder(orders_, R"({"id":"O-1","product":"Смесь","lot":"L-7","dose_kg":12,)"
                               R"("batches":1,"tolerance_kg":0.05})"));
    {
      ormik::ConsoleApplication program(paths_.Options(sim));
      program.Show();
      QVERIFY(program.orders());
      // Started once: the macro looks at its condition again after it held.
      QString refusal = QStringLiteral("не начат");
      QTRY_VERIFY2_WITH_TIMEOUT(
          refusal.isEmpty() ||
              (refusal = program.orders()->StartOrder(QStringLiteral("o-1.json"))).isEmpty(),
          qPrintable(refusal), 20000);
      if (!readOnly) program.console().WghtParamDesignedInPanelClick();  // at once

      const QString alarm = QStringLiteral("Доза 12,00 кг заказа «O-1» не подтверждена: ") + reason;
      QTRY_VERIFY2_WITH_TIMEOUT(Notices(program.alarms()).size() == 1 &&
                                    Notices(program.alarms()).front().startsWith(alarm),
                                qPrintable(Notices(program.alarms()).join('\n')), 20000);
      QTRY_VERIFY_WITH_TIMEOUT(program.panel().view().doseAlert, 5000);
      const ormik::OperatorPanelView& view = program.panel().view();
      QCOMPARE(QString::fromStdString(view.orderLines[*view.doseLine].value),
               QStringLiteral("12,00 кг ± 0,05 кг, не подтверждена"));
      if (readOnly) sim.Do("start");  // Пуск, as the operator may: it is not refused
      QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(orders_ + "/done/O-1.json"), 30000);
      QCOMPARE(Notices(program.alarms()).size(), 1);
    }
    QCOMPARE(sim.RequestLog().count("T0L"), written);
    const QList<StoredRecord> answers = Of(journal_, "order_dose");
    QCOMPARE(answers.size(), 1);
    QVERIFY(!answers.front().fields.value("confirmed").toBool());
    QVERIFY2(answers.front().fields.value("reason").toString().startsWith(reason),
             qPrintable(answers.front().fields.value("reason").toString()));
    const QJsonObject result = ormik::test::ReadJsonFile(orders_ + "/done/O-1.json");
    QCOMPARE(result.value("status").toString(), QStringLiteral("completed"));
    QCOMPARE(result.value("dose_confirmed"), QJsonValue(false));
    QVERIFY(result.value("dose_unconfirmed").toString().startsWith(reason));
    QFile csv(orders_ + "/done/O-1.csv");
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(csv.readAll()).contains(QStringLiteral("Доза подтверждена;нет;")));
  }

  // A result that cannot be written to done/ (here a file stands where the folder should
  // be) is shown while it cannot: a line of status panel 0's tooltip, a box once, an alarm of
  // the console's own; once done/ can be written, the result is, and the alarm clears.
  void aResultNotWrittenIsShownUntilItIs() {
    SimRig sim;
    if (!sim.Start(dir_.filePath("ttySIM5"), SimArgs(12), 10))
      QSKIP("the simulator could not make a pseudo-terminal");
    QVERIFY(DropOrder(orders_, R"({"id":"O-1","product":"Смесь","lot":"L-7","dose_kg":12,)"
                               R"("batches":1,"tolerance_kg":0.05,"autostart":true})"));
    ormik::ConsoleApplication program(paths_.Options(sim));
    program.Show();
    QVERIFY(program.ordersView());
    QTRY_VERIFY_WITH_TIMEOUT(program.journal().runningOrder().has_value(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(Of(journal_, "order_dose").size() == 1, 20000);
    QVERIFY(Panel0Line(program.window(), QStringLiteral("Заказы")).isEmpty());
    const QString done = orders_ + "/done";
    QVERIFY(QDir(done).removeRecursively());
    QFile blocker(done);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    sim.Do("start");
    const auto faults = [&program] {
      QStringList texts;
      for (const ormik::AlarmEntry& e : program.alarms().entries()) {
        if (e.console && e.source == ormik::OrdersStatusView::kOrdersAlarmSource &&
            e.state != ormik::AlarmState::ClearedUnacknowledged) {
          texts << QString::fromStdString(e.text);
        }
      }
      return texts;
    };
    // The folder's looks may find done/ missing before the batch ends the order: the order
    // ends first, then its result waits.
    QTRY_VERIFY_WITH_TIMEOUT(!program.journal().runningOrder(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!Panel0Line(program.window(), QStringLiteral("Заказы")).isEmpty(),
                             30000);
    const QString line = Panel0Line(program.window(), QStringLiteral("Заказы"));
    QVERIFY2(line.startsWith(QStringLiteral("Заказы: не создаётся папка ")) &&
                 line.contains(QStringLiteral("done")),
             qPrintable(line));
    QCOMPARE(faults(), QStringList{line});
    QVERIFY(program.ordersView()->openBox());
    QCOMPARE(program.ordersView()->openBox()->text(), line);
    QVERIFY(QFileInfo::exists(orders_ + "/inbox/o-1.json"));

    QVERIFY(QFile::remove(done));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(done + "/O-1.json"), 20000);
    QVERIFY(QFileInfo::exists(done + "/O-1.csv"));
    QTRY_VERIFY(Panel0Line(program.window(), QStringLiteral("Заказы")).isEmpty());
    QVERIFY(faults().isEmpty());
    QCOMPARE(ormik::test::ReadJsonFile(done + "/O-1.json").value("status").toString(),
             QStringLiteral("completed"));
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

// Recipes in the program on the simulator, in real time: an order by a 3-component recipe
// starts by itself, and each component's Доза goes out on the wire once, between the
// batches and never while the controller doses; a component under tolerance gets its
// correction; a write the controller does not take stops the sequence; a console killed
// between components takes the order up at the right one without writing its Доза again.
// The simulator stops after each batch: its Предел is set to the sum that batch reaches
// (whole kilograms: the sums after A, B, its correction and C are 12,5; 20,5; 21; 25,25).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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

// A 12,5 kg ± 0,05 kg, B 8,5 kg ± 0,1 kg, C 4,25 kg ± 2 %.
constexpr char kRecipe[] = R"({"id":"R-1","name":"Смесь трёх","components":[)"
                           R"({"name":"A","dose_kg":12.5,"tolerance_kg":0.05},)"
                           R"({"name":"B","dose_kg":8.5,"tolerance_kg":0.1},)"
                           R"({"name":"C","dose_kg":4.25,"tolerance_pct":2}]})";
constexpr char kOrder[] =
    R"({"id":"O-1","product":"Смесь","lot":"L-7","recipe":"R-1","autostart":true})";

bool DropRecipeAndOrder(const QString& ordersDir) {
  return ormik::test::DropFile(ordersDir + "/recipes", "R-1.json", kRecipe) &&
         ormik::test::DropFile(ordersDir + "/inbox", "o-1.json", kOrder);
}

QStringList SimArgs(const QStringList& weighed = {}) {
  QStringList args{"--limit", "12"};
  for (const QString& kg : weighed)
    args << "--do"
         << "next " + kg;
  return args;
}

// The line as the simulator saw it: each request with its reply, in order.
struct Exchange {
  QByteArray request;
  QByteArray reply;
};
QList<Exchange> Wire(const QByteArray& log) {
  QList<Exchange> wire;
  for (const QByteArray& line : log.split('\n')) {
    if (!line.startsWith("ormik-sim: ")) continue;
    const int arrow = line.indexOf(" -> ");
    if (arrow < 0) continue;
    wire.push_back({line.mid(11, arrow - 11).trimmed(), line.mid(arrow + 4).trimmed()});
  }
  return wire;
}

// The Доза fields written, in order, each checked against what the line showed before it:
// the controller not dosing (the last weight read with a comma) and, after the first, a
// batch between it and the write before (the sum grew). `why` says what broke.
QStringList DozaWrites(const QByteArray& log, QString* why) {
  QStringList fields;
  QByteArray lastWeight;
  double sumAtWrite = -1.0;
  double sum = 0.0;
  for (const Exchange& e : Wire(log)) {
    if (e.request == "T0W") lastWeight = e.reply;
    if (e.request == "T0F") sum = QString::fromLatin1(e.reply).replace(',', '.').toDouble();
    if (!e.request.startsWith("T0L")) continue;
    const QString field = QString::fromLatin1(e.request.mid(3, 5));
    if (lastWeight.contains('.')) *why += field + " written while dosing; ";
    if (sumAtWrite >= 0.0 && sum <= sumAtWrite)
      *why += field + " written with no batch before it; ";
    sumAtWrite = sum;
    fields << field;
  }
  return fields;
}

QList<StoredRecord> Of(const QString& journal, const char* kind) {
  QList<StoredRecord> out;
  for (const StoredRecord& r : ReadJournal(journal)) {
    if (r.kind == QLatin1String(kind)) out << r;
  }
  return out;
}

}  // namespace

class TstRecipesOnSim : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  ormik::test::OrdersOnSim paths_;
  const QString& journal_ = paths_.journal;
  const QString& orders_ = paths_.orders;

  // Waits for the sequence to say that the component's Доза is written and confirmed.
  static bool WaitForPusk(ormik::ConsoleApplication& program) {
    return QTest::qWaitFor(
        [&] {
          return program.orders()->runner().stateText() == QStringLiteral("Доза записана: Пуск");
        },
        20000);
  }

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    paths_.Init(dir_);
  }

  // Each Доза once, between the batches, never while dosing; B comes out under tolerance
  // (8,0 kg), and its correction of 0,5 kg counts toward it; the result lists the
  // components with their batches.
  void aRecipeDosesEachComponentWithItsDoza() {
    SimRig sim;
    if (!sim.Start(dir_.filePath("ttySIM1"), SimArgs({"12.5", "8"}), 10))
      QSKIP("the simulator could not make a pseudo-terminal");
    QVERIFY(DropRecipeAndOrder(orders_));
    {
      ormik::ConsoleApplication program(paths_.Options(sim));
      program.Show();
      QVERIFY(program.orders());
      const auto batches = [&program] {
        const std::optional<ormik::OrderProgress>& running = program.orders()->running();
        return running ? running->batchesDone() : -1;
      };
      // Пуск once the component's Доза is written and read back, then its batch.
      // (The last batch ends the order: none runs after it.)
      const auto dose = [&](const char* field, int limitKg, std::int64_t batchesAfter) {
        QVERIFY2(WaitForPusk(program), sim.RequestLog().right(3000).constData());
        QVERIFY(sim.RequestLog().contains(field));
        sim.Do("limit " + QString::number(limitKg));
        program.console().WghtParamDesignedInPanelClick();
        QTRY_COMPARE_WITH_TIMEOUT(batches(), batchesAfter, 20000);
      };
      dose("T0L01250", 12, 1);
      dose("T0L00850", 20, 2);
      // B weighed 8,0 kg: under, the sequence waits, the alarm is listed.
      QVERIFY(program.orders()->running()->AwaitingDecision());
      QString what;
      QCOMPARE(program.orders()->runner().Correct(&what), QString());
      QCOMPARE(what, QStringLiteral("Досыпать 0,50 кг"));
      dose("T0L00050", 21, 3);
      dose("T0L00425", 25, -1);
      QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(orders_ + "/done/O-1.json"), 30000);

      QStringList notices;
      for (const ormik::AlarmEntry& e : program.alarms().entries()) {
        if (e.notice) notices << QString::fromStdString(e.text);
      }
      QCOMPARE(notices, QStringList{QStringLiteral(
                            "Компонент B: 2 из 3 вне допуска: 8,00 кг при дозе 8,50 ± 0,10")});
    }
    QString why;
    QCOMPARE(DozaWrites(sim.RequestLog(), &why), (QStringList{"01250", "00850", "00050", "00425"}));
    QVERIFY2(why.isEmpty(), qPrintable(why));

    const QJsonObject result = ormik::test::ReadJsonFile(orders_ + "/done/O-1.json");
    QCOMPARE(result.value("status").toString(), QStringLiteral("completed"));
    QCOMPARE(result.value("recipe").toString(), QStringLiteral("R-1"));
    const QJsonArray components = result.value("components").toArray();
    QCOMPARE(components.size(), 3);
    QStringList seen;
    for (const QJsonValue& c : components) {
      const QJsonObject o = c.toObject();
      seen << QStringLiteral("%1 %2/%3 %4 %5")
                  .arg(o.value("name").toString())
                  .arg(o.value("actual_kg").toDouble())
                  .arg(o.value("target_kg").toDouble())
                  .arg(o.value("verdict").toString())
                  .arg(o.value("batches").toArray().size());
    }
    QCOMPARE(seen, (QStringList{"A 12.5/12.5 in 1", "B 8.5/8.5 in 2", "C 4.25/4.25 in 1"}));
    const QJsonObject correction =
        components[1].toObject().value("batches").toArray()[1].toObject();
    QVERIFY(correction.value("correction").toBool());
    QCOMPARE(correction.value("net_kg").toDouble(), 0.5);
    // The writes are the order's in the journal, the correction the operator's.
    const QList<StoredRecord> writes = Of(journal_, "param_write");
    QCOMPARE(writes.size(), 4);
    for (const StoredRecord& w : writes) {
      QCOMPARE(w.fields.value("order").toString(), QStringLiteral("O-1"));
      QVERIFY(!w.fields.value("user").toString().isEmpty());
    }
    QVERIFY(writes[2].fields.value("correction").toBool());
  }

  // The controller answers B's write but keeps A's Доза: the sequence stops with an alarm,
  // writes nothing more and doses nothing with the old Доза; "Повторить" writes it again.
  void aRefusedWriteStopsTheSequence() {
    SimRig sim;
    if (!sim.Start(dir_.filePath("ttySIM2"), SimArgs(), 10))
      QSKIP("the simulator could not make a pseudo-terminal");
    QVERIFY(DropRecipeAndOrder(orders_));
    ormik::ConsoleApplication program(paths_.Options(sim));
    program.Show();
    QVERIFY(WaitForPusk(program));
    sim.Do("readonly on");
    program.console().WghtParamDesignedInPanelClick();
    QTRY_VERIFY_WITH_TIMEOUT(!program.orders()->running()->recipe()->halt.empty(), 20000);
    QVERIFY(sim.RequestLog().contains("T0L00850"));
    const QString halt = QString::fromStdString(program.orders()->running()->recipe()->halt);
    QVERIFY2(
        halt.startsWith(QStringLiteral("контроллер не принял Дозу 8,50 кг: прочитано 12,500 кг")),
        qPrintable(halt));
    bool listed = false;
    for (const ormik::AlarmEntry& e : program.alarms().entries()) {
      listed = listed || (e.notice && QString::fromStdString(e.text).startsWith(
                                          QStringLiteral("Рецепт остановлен, B: 2 из 3: ")));
    }
    QVERIFY(listed);
    QTRY_VERIFY_WITH_TIMEOUT(Of(journal_, "recipe_halt").size() == 1, 10000);
    QTest::qWait(1500);  // stopped: nothing more goes out
    QCOMPARE(sim.RequestLog().count("T0L"), 2);

    sim.Do("readonly off");
    QCOMPARE(program.orders()->runner().Resume(), QString());
    QVERIFY(WaitForPusk(program));
    QCOMPARE(sim.RequestLog().count("T0L00850"), 2);
    QTRY_VERIFY_WITH_TIMEOUT(Of(journal_, "recipe_resume").size() == 1, 10000);
    QVERIFY(!Of(journal_, "recipe_resume").front().fields.value("user").toString().isEmpty());
  }

  // Killed after B's Доза was written, the console takes the order up at B: it reads Доза
  // back, writes nothing for B again, and goes on to C after B's batch.
  void aKilledConsoleResumesAtTheRightComponent() {
    SimRig sim;
    if (!sim.Start(dir_.filePath("ttySIM3"), SimArgs(), 10))
      QSKIP("the simulator could not make a pseudo-terminal");
    QVERIFY(DropRecipeAndOrder(orders_));
    const QStringList args{"--port", sim.link(), "--journal", journal_, "--orders", orders_};
    const auto writes = [this] {
      QStringList components;
      for (const StoredRecord& w : Of(journal_, "param_write")) {
        components << w.fields.value("component").toString();
      }
      return components;
    };
    {
      ConsoleProcess console;
      QVERIFY(console.Start(args));
      QTRY_VERIFY_WITH_TIMEOUT(writes() == QStringList{"A"}, 20000);
      QTRY_VERIFY_WITH_TIMEOUT(sim.RequestLog().contains("T0N -> 012,500"), 10000);
      sim.Do("start");
      QTRY_VERIFY_WITH_TIMEOUT(writes() == QStringList({"A", "B"}), 30000);
      QVERIFY(console.Kill());
    }
    QCOMPARE(sim.RequestLog().count("T0L00850"), 1);

    ConsoleProcess console;
    QVERIFY(console.Start(args));
    // Polling, and Доза read back: B's.
    const qint64 before = sim.Requests();
    QTRY_VERIFY_WITH_TIMEOUT(sim.Requests() - before >= 20, 20000);
    sim.Do("limit 21");
    sim.Do("start");
    QTRY_VERIFY_WITH_TIMEOUT(writes() == QStringList({"A", "B", "C"}), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(sim.RequestLog().contains("T0N -> 004,250"), 10000);
    sim.Do("limit 25");
    sim.Do("start");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(orders_ + "/done/O-1.json"), 30000);
    QVERIFY(console.Terminate());
    QCOMPARE(sim.RequestLog().count("T0L00850"), 1);
    QCOMPARE(writes(), QStringList({"A", "B", "C"}));
    QCOMPARE(Of(journal_, "order_start").size(), 1);
    QStringList batches;
    for (const StoredRecord& b : Of(journal_, "batch")) {
      batches << b.fields.value("component").toString() + " " +
                     b.fields.value("verdict").toString();
    }
    QCOMPARE(batches, (QStringList{"A in", "B in", "C in"}));
    QString why;
    QCOMPARE(DozaWrites(sim.RequestLog(), &why), (QStringList{"01250", "00850", "00425"}));
    QVERIFY2(why.isEmpty(), qPrintable(why));
  }
};

QTEST_MAIN(TstRecipesOnSim)
#include "tst_recipesonsim.moc"

// Scripted controller runs against the batch records they must give: the console on its
// fakes in simulated time, its rules, and the journal's real store, with restarts, kills
// and port switches between runs. Whatever happens, the kilograms of all batch records of
// a scale equal what its controller dosed: its last sum minus its first, plus what a
// zeroing took away.
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <memory>

#include "JournalRules.h"
#include "JournalStore.h"
#include "ScriptedController.h"

using namespace ormik;
using namespace ormik::testkit;

namespace {

// One scale's controller: its sum and total, and what it dosed.
struct Plant {
  double sumKg = 100.0;
  double totalKg = 1000.0;
  double dosedKg = 0.0;
  bool alarm = false;
  bool silent = false;

  void Dose(double kg) {
    sumKg += kg;
    totalKg += kg;
    dosedKg += kg;
  }
  ScriptedController Replies() const {
    ScriptedController c;
    QString sum = QString::number(sumKg, 'f', 3).replace('.', ',');
    c.sum = Field(sum.toStdString(), 10);
    c.total = Field(QString::number(qRound64(totalKg)).toStdString(), 10);
    c.weight = "012.345";  // dosing: the sum is read after every weight
    if (alarm) {
      c.min = c.max = c.doza = c.weight = "A5xxxxx";
      c.total = c.sum = c.inf = "A5xxxxxxxx";
    }
    c.silent = silent;
    return c;
  }
};

// Stores each record at once, as the writer does within a second.
struct StoreSink : JournalSink {
  JournalStore* store = nullptr;
  void Append(JournalRecord record) override {
    std::vector<JournalRecord> one{std::move(record)};
    JournalFault fault;
    if (!store->Append(one, fault)) qFatal("append: %s", qPrintable(fault.detail));
  }
};

struct Proof {
  QTemporaryDir dir;
  std::map<QString, Plant> plants;
  QString port;
  std::int64_t clockMs = 8 * 3600 * 1000;
  StoreSink sink;
  std::unique_ptr<JournalStore> store;
  std::unique_ptr<fakes::ConsoleRig> rig;
  std::unique_ptr<fakes::FakeWallClock> wall;
  std::unique_ptr<JournalRules> rules;
  double landKg = 0.0;  // doses when the next total has been read, before the sum
  int connection = 0;

  QString PathOf(const QString& p) const { return dir.filePath("journal-" + p + ".sqlite"); }
  Plant& plant() { return plants[port]; }
  JournalRules::ProgramInfo Info() const {
    return {"1.0", port.toStdString(), PathOf(port).toStdString()};
  }

  JournalOpened OpenStore() {
    store = std::make_unique<JournalStore>(PathOf(port),
                                           QStringLiteral("proof-%1").arg(++connection), port);
    sink.store = store.get();
    const JournalOpened opened = store->Open();
    if (!opened.ok) qFatal("open: %s", qPrintable(opened.fault.detail));
    return opened;
  }

  void Start(const QString& p) {
    port = p;
    rig = std::make_unique<fakes::ConsoleRig>();
    rig->clock.ms = clockMs;
    wall = std::make_unique<fakes::FakeWallClock>(rig->clock);
    const JournalOpened opened = OpenStore();
    rules = std::make_unique<JournalRules>(sink, *wall);
    rules->ProgramStarted(Info(), opened.resume());
    rig->console->SetEvents(rules.get());
    RunStartUp(*rig, plant().Replies());
  }
  void EndProcess() {
    clockMs = rig->clock.ms + 5000;
    rig->console->SetEvents(nullptr);
    rules.reset();
    rig.reset();
    store.reset();
  }
  void Poll(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      rig->clock.ms += kTickIntervalMs;
      rig->console->TimerTimer();
      for (const std::string& frame : rig->port.TakeWrites()) {
        const std::string reply = plant().Replies().ReplyTo(frame);
        if (!reply.empty()) rig->port.Receive(reply);
        // A batch landing between the total's read and the sum's.
        if (frame == "T0P" && landKg > 0 && !plant().alarm) {
          plant().Dose(landKg);
          landKg = 0;
        }
      }
    }
  }
  void SwitchTo(const QString& p) {
    const JournalRules::PortSwitch change{port.toStdString(), p.toStdString()};
    rules->PortSwitchedAway(change);
    port = p;
    const JournalOpened opened = OpenStore();
    rules->ProgramStarted(Info(), opened.resume(), &change);
    rig->console->LineReplaced();
    Poll(20);
  }

  // start P | stop | kill | switch P | poll N | dose KG (unwatched or between polls) |
  // doseon P KG (another scale's controller) | batches N KG | land KG | alarm | clear |
  // silent | speak | zero (the sum, on the controller; with or without a console running)
  void Run(const QString& script) {
    for (const QString& step : script.split(';', Qt::SkipEmptyParts)) {
      const QStringList w = step.simplified().split(' ');
      const QString& verb = w[0];
      if (verb == "start") {
        Start(w[1]);
      } else if (verb == "stop") {
        rules->ProgramStopped();
        EndProcess();
      } else if (verb == "kill") {
        EndProcess();
      } else if (verb == "switch") {
        SwitchTo(w[1]);
      } else if (verb == "poll") {
        Poll(w[1].toInt());
      } else if (verb == "dose") {
        plant().Dose(w[1].toDouble());
      } else if (verb == "doseon") {
        plants[w[1]].Dose(w[2].toDouble());
      } else if (verb == "batches") {
        for (int i = 0; i < w[1].toInt(); ++i) {
          plant().Dose(w[2].toDouble());
          Poll(12);
        }
      } else if (verb == "land") {
        landKg = w[1].toDouble();
        Poll(12);
      } else if (verb == "alarm") {
        plant().alarm = true;
        Poll(3);
      } else if (verb == "clear") {
        plant().alarm = false;
        Poll(20);
      } else if (verb == "silent") {
        plant().silent = true;
        Poll(3);
      } else if (verb == "speak") {
        plant().silent = false;
        Poll(60);  // the console tries again after its time-out
      } else if (verb == "zero") {
        plant().sumKg = 0;
        if (rig) Poll(12);  // a console that runs sees it
      } else {
        qFatal("unknown step %s", qPrintable(step));
      }
    }
  }

  // The batch records of a scale's file: "KG FLAGS t=TOTAL", in order.
  QStringList Batches(const QString& p, double* sumKg) {
    QStringList out;
    *sumKg = 0.0;
    const QString name = QStringLiteral("read-%1").arg(++connection);
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
      db.setDatabaseName(PathOf(p));
      db.open();
      QSqlQuery q(db);
      q.exec(QStringLiteral("SELECT fields FROM records WHERE kind = 'batch' ORDER BY seq"));
      while (q.next()) {
        const QJsonObject f = QJsonDocument::fromJson(q.value(0).toByteArray()).object();
        const double kg = f.value("net_kg").toDouble();
        *sumKg += kg;
        QStringList flags;
        if (f.value("after_gap").toBool()) flags << "after_gap";
        if (f.value("unobserved").toBool()) flags << "unobserved";
        const QJsonValue total = f.value("total_t");
        out << QStringLiteral("%1 %2 t=%3")
                   .arg(kg, 0, 'f', 3)
                   .arg(flags.isEmpty() ? "-" : flags.join('+'))
                   .arg(total.isDouble() ? QString::number(total.toDouble(), 'f', 3) : "none");
      }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
  }
};

}  // namespace

class TstBatchProof : public QObject {
  Q_OBJECT

 private slots:
  void scriptedRuns_data() {
    QTest::addColumn<QString>("script");
    // Per scale: "PORT: KG FLAGS t=TOTAL | ..." for each batch record in its file.
    QTest::addColumn<QStringList>("records");

    QTest::newRow("restart with growth")
        << "start A; batches 2 10; stop; dose 130; start A; batches 1 10; stop"
        << QStringList{
               "A: 10.000 - t=1.010 | 10.000 - t=1.020 | 130.000 unobserved t=1.150 | "
               "10.000 - t=1.160"};
    QTest::newRow("kill with growth, twice")
        << "start A; batches 1 10; kill; dose 20; start A; kill; dose 30; start A; "
           "batches 1 10; stop"
        << QStringList{
               "A: 10.000 - t=1.010 | 20.000 unobserved t=1.030 | "
               "30.000 unobserved t=1.060 | 10.000 - t=1.070"};
    QTest::newRow("killed while a batch waits for its total")
        << "start A; batches 1 10; dose 10; poll 2; kill; start A; stop"
        << QStringList{"A: 10.000 - t=1.010 | 10.000 unobserved t=1.020"};
    QTest::newRow("port replaced, and back")
        << "start A; batches 1 10; switch B; batches 1 20; doseon A 5; switch A; "
           "batches 1 10; stop"
        << QStringList{"A: 10.000 - t=1.010 | 5.000 unobserved t=1.015 | 10.000 - t=1.025",
                       "B: 20.000 - t=1.020"};
    QTest::newRow("alarm while dosing")
        << "start A; batches 1 100; alarm; dose 1000; poll 850; clear; batches 1 100; stop"
        << QStringList{
               "A: 100.000 - t=1.100 | 1000.000 after_gap t=2.100 | "
               "100.000 - t=2.200"};
    QTest::newRow("dead line while dosing")
        << "start A; batches 1 100; silent; dose 300; poll 100; speak; batches 1 100; stop"
        << QStringList{"A: 100.000 - t=1.100 | 300.000 after_gap t=1.400 | 100.000 - t=1.500"};
    QTest::newRow("total read after the sum")
        << "start A; land 100; land 100; stop"
        << QStringList{"A: 100.000 - t=1.100 | 100.000 - t=1.200"};
    QTest::newRow("sum zeroed on the controller")
        << "start A; batches 1 10; zero; batches 2 10; stop; dose 7; start A; stop"
        << QStringList{
               "A: 10.000 - t=1.010 | 10.000 - t=1.020 | 10.000 - t=1.030 | "
               "7.000 unobserved t=1.037"};
    // After a zeroing nobody saw, the sum is what was dosed since: one batch. (Seen only
    // while the sum stays below the one before; beyond it, the sum cannot tell a zeroing.)
    QTest::newRow("zeroed and dosed while the console was closed")
        << "start A; batches 2 10; stop; zero; dose 25; dose 25; dose 25; dose 25; start A; "
           "batches 1 10; stop"
        << QStringList{
               "A: 10.000 - t=1.010 | 10.000 - t=1.020 | 100.000 unobserved t=1.120 | "
               "10.000 - t=1.130"};
    QTest::newRow("zeroed and dosed while killed")
        << "start A; batches 1 10; kill; zero; dose 30; start A; stop"
        << QStringList{"A: 10.000 - t=1.010 | 30.000 unobserved t=1.040"};
    QTest::newRow("zeroed and dosed during a link outage")
        << "start A; batches 1 10; silent; zero; dose 40; dose 60; speak; batches 1 10; stop"
        << QStringList{"A: 10.000 - t=1.010 | 100.000 after_gap t=1.110 | 10.000 - t=1.120"};
    QTest::newRow("zeroed and dosed during an alarm")
        << "start A; batches 1 10; alarm; zero; dose 40; poll 20; clear; stop"
        << QStringList{"A: 10.000 - t=1.010 | 40.000 after_gap t=1.050"};
  }
  void scriptedRuns() {
    QFETCH(QString, script);
    QFETCH(QStringList, records);
    Proof proof;
    QVERIFY(proof.dir.isValid());
    proof.Run(script);
    QStringList found;
    for (auto& [port, plant] : proof.plants) {
      double sumKg = 0.0;
      const QStringList batches = proof.Batches(port, &sumKg);
      found << port + ": " + batches.join(" | ");
      // The invariant: every kilogram the controller dosed is in one batch record.
      QVERIFY2(qAbs(sumKg - plant.dosedKg) < 1e-6,
               qPrintable(QStringLiteral("%1: records %2 kg, dosed %3 kg")
                              .arg(port)
                              .arg(sumKg)
                              .arg(plant.dosedKg)));
    }
    QCOMPARE(found, records);
  }
};

QTEST_GUILESS_MAIN(TstBatchProof)
#include "tst_batchproof.moc"

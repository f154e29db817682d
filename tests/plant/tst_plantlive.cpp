// The plant overview against the real thing: a PostgreSQL and a mosquitto that the test
// starts on 127.0.0.1 at free ports, and two consoles on two simulators that publish to the
// broker and replicate into the database (one dosing for an order, the other with alarms).
// The overview's tiles show both scales live; a tile opens the scale's journal, copied from
// the database record for record; the plant report's totals are the two journals' own;
// --report writes its files; a database gone or one that never answers never holds the
// window.
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "ConsoleProcess.h"
#include "DecimalText.h"
#include "FittedLabel.h"
#include "JournalFormat.h"
#include "JournalKinds.h"
#include "JournalModel.h"
#include "JournalPanel.h"
#include "JournalReader.h"
#include "MqttRig.h"
#include "PlantApplication.h"
#include "PlantClock.h"
#include "PlantReportDialog.h"
#include "PlantReportSource.h"
#include "PostgresServer.h"
#include "ScaleJournalWindow.h"
#include "ScaleTile.h"
#include "StreamMirror.h"

using namespace ormik;
using namespace ormik::test;

namespace {

constexpr char kOrder[] = R"({"id":"O-1","product":"Смесь М200","lot":"L-7","dose_kg":4,)"
                          R"("batches":40,"tolerance_kg":0.05,"autostart":true})";

// The longest the GUI thread may go without turning its event loop: a poll of 100 ms and
// the tiles' refresh live with far less; a wait for the database would show as seconds.
constexpr qint64 kLongestStallMs = 500;

bool DropOrder(const QString& ordersDir) {
  if (!QDir().mkpath(ordersDir + "/inbox")) return false;
  QFile file(ordersDir + "/inbox/.o-1.json.tmp");
  if (!file.open(QIODevice::WriteOnly) || file.write(kOrder) != qint64(sizeof(kOrder) - 1)) {
    return false;
  }
  file.close();
  return QFile::rename(file.fileName(), ordersDir + "/inbox/o-1.json");
}

bool WritePrivate(const QString& path, const QByteArray& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return false;
  file.close();
  return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::vector<RecordAsStored> JournalRecords(const QString& path) {
  JournalReader reader(path, "check");
  return reader.storedAfter(0, 1000000).value_or(std::vector<RecordAsStored>{});
}

std::optional<JournalRecord> LastOf(const QString& path, const char* kind) {
  JournalReader reader(path, "check");
  const auto last = reader.lastSeqOf(kind);
  if (!last || *last == 0) return std::nullopt;
  JournalReader::Range range;
  range.afterSeq = *last - 1;
  range.limit = 1;
  const auto read = reader.read(range);
  if (!read || read->empty()) return std::nullopt;
  return read->front();
}

// The longest the event loop went without a turn while `ms` passed.
qint64 LongestStall(int ms) {
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0;
  qint64 longest = 0;
  QTimer tick;
  tick.setInterval(20);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    longest = std::max(longest, clock.elapsed() - last);
    last = clock.elapsed();
  });
  tick.start();
  QTest::qWait(ms);
  return std::max(longest, clock.elapsed() - last);
}

}  // namespace

class TstPlantLive : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  PostgresServer pg_;
  std::unique_ptr<Broker> broker_;
  SimRig simA_, simB_;
  ConsoleProcess a_, b_;
  QString journalA_, journalB_, masterPass_;
  std::unique_ptr<PlantApplication> plant_;

  QString DbUrl() const { return pg_.Url(QStringLiteral("master"), QStringLiteral("plant")); }
  qint64 InDatabase(const QString& journal) {
    QString stream;
    {
      JournalReader reader(journal, "check");
      stream = QString::fromStdString(reader.streamId().value_or(""));
    }
    if (stream.isEmpty() || !pg_.running()) return -1;
    return pg_
        .Sql(QStringLiteral("SELECT count(*) FROM ormik.records WHERE stream = '%1'").arg(stream),
             QStringLiteral("plant"))
        .toLongLong();
  }
  PlantApplication::Settings Settings() const {
    PlantApplication::Settings s;
    s.mqttUrl = QStringLiteral("mqtt://127.0.0.1:%1").arg(broker_->port()).toStdString();
    s.plantDb = DbUrl().toStdString();
    s.plantDbCredentials = masterPass_;
    s.dbIntervalMs = 1000;
    return s;
  }
  // The report's period and moment, the same for the database's report and the journals'.
  PlantReportRequest Request() const {
    PlantReportRequest r;
    r.nowMs = QDateTime::currentMSecsSinceEpoch();
    r.fromMs = r.nowMs - 3600 * 1000;
    r.toMs = r.nowMs + 60 * 1000;
    return r;
  }

 private slots:
  void initTestCase() {
    QString why;
    if (!PostgresServer::Available(why)) QSKIP(qPrintable(why));
    if (!HaveTools({QStringLiteral("mosquitto")}, why)) QSKIP(qPrintable(why));
    QVERIFY(dir_.isValid());
    QVERIFY(pg_.Start());
    QVERIFY(pg_.MakeDatabase(QStringLiteral("plant")));
    bool ok = false;
    // The consoles own the schema; the overview reads it, nothing more.
    pg_.Sql(QStringLiteral("CREATE ROLE console LOGIN PASSWORD 'Pw-console-1';"
                           "CREATE ROLE master LOGIN PASSWORD 'Pw-master-2';"
                           "CREATE SCHEMA ormik AUTHORIZATION console;"
                           "GRANT USAGE ON SCHEMA ormik TO master;"
                           "ALTER DEFAULT PRIVILEGES FOR ROLE console IN SCHEMA ormik GRANT SELECT "
                           "ON TABLES TO master;"),
            QStringLiteral("plant"), &ok);
    QVERIFY(ok);
    const QString consolePass = dir_.filePath(QStringLiteral("console.pgpass"));
    masterPass_ = dir_.filePath(QStringLiteral("master.pgpass"));
    QVERIFY(WritePrivate(
        consolePass,
        QStringLiteral("127.0.0.1:%1:plant:console:Pw-console-1\n").arg(pg_.port()).toUtf8()));
    QVERIFY(WritePrivate(
        masterPass_,
        QStringLiteral("127.0.0.1:%1:plant:master:Pw-master-2\n").arg(pg_.port()).toUtf8()));
    broker_ = std::make_unique<Broker>(dir_.path());
    QVERIFY(broker_->Start());
    if (!simA_.Start(dir_.filePath(QStringLiteral("ttyA")),
                     {"--do", "next 4.02", "--do", "next 4.2", "--do", "next 3.9"}) ||
        !simB_.Start(dir_.filePath(QStringLiteral("ttyB")))) {
      QSKIP("no pseudo-terminal here");
    }
    journalA_ = dir_.filePath(QStringLiteral("a.sqlite"));
    journalB_ = dir_.filePath(QStringLiteral("b.sqlite"));
    const QString ordersA = dir_.filePath(QStringLiteral("orders-a"));
    QVERIFY(DropOrder(ordersA));
    const QString config = dir_.filePath(QStringLiteral("config"));
    const auto start = [&](ConsoleProcess& console, const SimRig& sim, const QString& journal,
                           const QString& name, const QStringList& more) {
      console.Env(QStringLiteral("XDG_CONFIG_HOME"), config)
          .Env(QStringLiteral("XDG_DATA_HOME"), config)
          .AppendOutputTo(dir_.filePath(name + QStringLiteral(".log")));
      return console.Start(QStringList{"--port", sim.link(), "--journal", journal, "--mqtt",
                                       QStringLiteral("mqtt://127.0.0.1:%1").arg(broker_->port()),
                                       "--mqtt-name", name, "--plant-db",
                                       pg_.Url(QStringLiteral("console"), QStringLiteral("plant")),
                                       "--plant-db-credentials", consolePass} +
                           more);
    };
    QVERIFY(start(a_, simA_, journalA_, QStringLiteral("scaleA"), {"--orders", ordersA}));
    QVERIFY(start(b_, simB_, journalB_, QStringLiteral("scaleB"), {}));
    // A's order starts by itself once its controller rests; then both dose, B with alarms.
    QTRY_VERIFY_WITH_TIMEOUT(LastOf(journalA_, kind::kOrderStart).has_value(), 20000);
    simA_.Do(QStringLiteral("start"));
    simB_.Do(QStringLiteral("start"));
    QTest::qWait(1500);
    simB_.Do(QStringLiteral("alarm-once 3"));
    QTest::qWait(2500);
    simB_.Do(QStringLiteral("alarm-once 1"));
    QTest::qWait(2500);
    simA_.Do(QStringLiteral("stop"));
    simB_.Do(QStringLiteral("stop"));
    // Both journals whole in the database.
    QTRY_VERIFY_WITH_TIMEOUT(InDatabase(journalA_) == qint64(JournalRecords(journalA_).size()) &&
                                 InDatabase(journalB_) == qint64(JournalRecords(journalB_).size()),
                             30000);
    QVERIFY(LastOf(journalA_, kind::kBatch) && LastOf(journalB_, kind::kBatch));

    plant_ = std::make_unique<PlantApplication>(Settings());
    plant_->Show();
  }

  void theTilesShowBothConsoles() {
    PlantWindow& window = plant_->window();
    ScaleTile* tileA = nullptr;
    ScaleTile* tileB = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((tileA = window.tile(QStringLiteral("scaleA"))) &&
                                 (tileB = window.tile(QStringLiteral("scaleB"))),
                             15000);
    for (ScaleTile* tile : {tileA, tileB}) {
      const QString journal = tile == tileA ? journalA_ : journalB_;
      const std::int64_t lastSeq = JournalRecords(journal).back().seq;
      const JournalRecord lastBatch = *LastOf(journal, kind::kBatch);
      const QString batchText =
          QStringLiteral("Последняя партия %1 кг, %2")
              .arg(QString::fromStdString(
                       DecimalText(lastBatch.Number("net_kg").value_or(0), KgPlaces(lastBatch))),
                   QString::fromStdString(DateTimeText(lastBatch.at)));
      QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(tile->view().lastBatchText), batchText,
                                15000);
      QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(tile->view().db.text),
                                QStringLiteral("База завода: передано по запись №") +
                                    QString::fromStdString(GroupedText(double(lastSeq), 0)),
                                15000);
      // The console's retained status may come after the database's rows on a busy machine.
      QTRY_COMPARE_WITH_TIMEOUT(tile->view().mqtt.health, Health::Good, 15000);
      const PlantTileView view = tile->view();
      QCOMPARE(view.db.health, Health::Good);
      QCOMPARE(view.mqtt.health, Health::Good);
      QCOMPARE(view.link.health, Health::Good);
      QVERIFY2(view.fresh, view.stateText.c_str());
      QCOMPARE(QString::fromStdString(view.stateText), QStringLiteral("Ожидание"));
      QVERIFY(view.weightText != "—");
      QVERIFY(QString::fromStdString(view.place).endsWith(tile == tileA ? "ttyA" : "ttyB"));
    }
    // A's order, live from the broker, with its verdicts.
    const PlantTileView a = tileA->view();
    QCOMPARE(QString::fromStdString(a.orderTitle), QStringLiteral("Заказ «O-1»"));
    QVERIFY2(QString::fromStdString(a.progressText).contains(QStringLiteral(" из 40 ")),
             a.progressText.c_str());
    QVERIFY(a.verdict.has_value());
    QCOMPARE(QString::fromStdString(tileB->view().orderTitle), QStringLiteral("Заказ не идёт"));
    QCOMPARE(QString::fromStdString(tileB->view().verdictText), QStringLiteral("вне заказа"));
    // A weight the controller shows now comes live.
    simB_.Do(QStringLiteral("start"));
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(tileB->view().stateText),
                              QStringLiteral("Дозирование"), 10000);
    simB_.Do(QStringLiteral("stop"));
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(tileB->view().stateText),
                              QStringLiteral("Ожидание"), 10000);
  }

  void aTileOpensTheScalesJournal() {
    // Replicated again after B's dosing above.
    QTRY_VERIFY_WITH_TIMEOUT(InDatabase(journalB_) == qint64(JournalRecords(journalB_).size()),
                             20000);
    plant_->openJournal(QStringLiteral("scaleB"));
    ScaleJournalWindow* journal = plant_->journalWindow(QStringLiteral("scaleB"));
    QVERIFY(journal);
    QTRY_VERIFY_WITH_TIMEOUT(journal->panel() != nullptr, 20000);
    QTRY_VERIFY(!journal->copying());
    // The copy is the journal, record for record, byte for byte.
    const std::vector<RecordAsStored> mine = JournalRecords(journalB_);
    const std::vector<RecordAsStored> copied = JournalRecords(journal->mirrorPath());
    QCOMPARE(copied.size(), mine.size());
    for (std::size_t i = 0; i < mine.size(); ++i) {
      QCOMPARE(copied[i].seq, mine[i].seq);
      QCOMPARE(copied[i].at.utcMs, mine[i].at.utcMs);
      QCOMPARE(copied[i].at.utcOffsetS, mine[i].at.utcOffsetS);
      QCOMPARE(copied[i].kind, mine[i].kind);
      QCOMPARE(copied[i].fields, mine[i].fields);
      QCOMPARE(copied[i].hash, mine[i].hash);
    }
    // The console's own tabs on it: the newest batch first, the alarms' episodes.
    JournalModel& batches = journal->panel()->model(JournalTab::Batches);
    QTRY_VERIFY(batches.rowCount() > 0);
    QCOMPARE(batches.row(0).seq, LastOf(journalB_, kind::kBatch)->seq);
    JournalModel& alarms = journal->panel()->model(JournalTab::Alarms);
    QTRY_VERIFY(alarms.rowCount() >= 2);
    // What the console adds later comes in on the next copy.
    const std::size_t before = copied.size();
    simB_.Do(QStringLiteral("start"));
    QTest::qWait(2000);
    simB_.Do(QStringLiteral("stop"));
    QTRY_VERIFY_WITH_TIMEOUT(InDatabase(journalB_) == qint64(JournalRecords(journalB_).size()),
                             20000);
    QSignalSpy copiedAgain(journal, &ScaleJournalWindow::copied);
    journal->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(!copiedAgain.isEmpty(), 20000);
    QCOMPARE(JournalRecords(journal->mirrorPath()).size(), JournalRecords(journalB_).size());
    QVERIFY(JournalRecords(journal->mirrorPath()).size() > before);
    QTRY_COMPARE(batches.row(0).seq, LastOf(journalB_, kind::kBatch)->seq);
  }

  // The database's report of the two scales is what their journals say.
  void theReportTotalsAreTheJournals() {
    QTRY_VERIFY_WITH_TIMEOUT(InDatabase(journalA_) == qint64(JournalRecords(journalA_).size()) &&
                                 InDatabase(journalB_) == qint64(JournalRecords(journalB_).size()),
                             20000);
    const PlantReportRequest request = Request();
    std::string error;
    const auto access = PlantDbAccessOf(DbUrl().toStdString(), masterPass_, 60000, error);
    QVERIFY2(access, error.c_str());
    QString why;
    const std::optional<PlantReport> fromDb = LoadPlantReport(*access, request, nullptr, &why);
    QVERIFY2(fromDb, qPrintable(why));

    // The same sums made of the journals' files.
    PlantReportInput input;
    input.fromMs = request.fromMs;
    input.toMs = request.toMs;
    input.nowMs = request.nowMs;
    input.scales = {"scaleA", "scaleB"};
    BatchTallies tallies;
    AlarmTallies alarms(request.fromMs, request.toMs, request.nowMs);
    const std::vector<std::string>& episodeKinds = EpisodeKinds();
    const std::vector<std::string>& operatorKinds = OperatorKinds();
    const std::vector<std::pair<std::string, QString>> journals{{"scaleA", journalA_},
                                                                {"scaleB", journalB_}};
    for (const auto& journal : journals) {
      // Named, not bound: the lambda below takes them (a binding it may not in C++17).
      const std::string& scale = journal.first;
      const QString& path = journal.second;
      JournalReader reader(path, "check");
      const std::string stream = reader.streamId().value_or("");
      JournalReader::Range all;
      JournalRecord last;
      QVERIFY(reader.forEach(all, [&](const JournalRecord& r) {
        const bool inPeriod = r.at.utcMs >= request.fromMs && r.at.utcMs < request.toMs;
        if (r.kind == kind::kBatch && inPeriod) tallies.Add(scale, r);
        if (std::find(episodeKinds.begin(), episodeKinds.end(), r.kind) != episodeKinds.end()) {
          alarms.Add(scale, stream, r);
        }
        if (inPeriod && (r.Find("user") || r.Find("full_name")) &&
            std::find(operatorKinds.begin(), operatorKinds.end(), r.kind) != operatorKinds.end()) {
          input.operators.push_back({scale, r.Text("user"), r.Text("full_name"), r.at.utcMs});
        }
        if (r.at.utcMs < request.toMs) last = r;
        return true;
      }));
      ChainHead head;
      head.scale = scale;
      head.stream = stream;
      head.seq = last.seq;
      head.hash = last.hash;
      head.at = last.at;
      input.heads.push_back(head);
    }
    input.batches = tallies.Take();
    input.alarms = alarms.Finish();
    const PlantReport fromJournals = BuildPlantReport(input);

    QCOMPARE(fromDb->scales.size(), std::size_t{2});
    for (std::size_t i = 0; i < 2; ++i) {
      const ScaleTotals& db = fromDb->scales[i];
      const ScaleTotals& journal = fromJournals.scales[i];
      QCOMPARE(db.name, journal.name);
      QVERIFY(journal.batches.count > 0);
      QCOMPARE(db.batches.count, journal.batches.count);
      QCOMPARE(db.batches.afterGapCount, journal.batches.afterGapCount);
      QCOMPARE(db.batches.unobservedCount, journal.batches.unobservedCount);
      const int places = journal.batches.kgPlaces;
      QCOMPARE(db.batches.kgPlaces, places);
      QCOMPARE(GroupedText(db.batches.totalKg, places),
               GroupedText(journal.batches.totalKg, places));
      QCOMPARE(GroupedText(db.batches.minKg, places), GroupedText(journal.batches.minKg, places));
      QCOMPARE(GroupedText(db.batches.maxKg, places), GroupedText(journal.batches.maxKg, places));
      QCOMPARE(db.verdicts.in, journal.verdicts.in);
      QCOMPARE(db.verdicts.under, journal.verdicts.under);
      QCOMPARE(db.verdicts.over, journal.verdicts.over);
      QCOMPARE(db.verdicts.none, journal.verdicts.none);
      QCOMPARE(db.products.size(), journal.products.size());
      for (std::size_t p = 0; p < db.products.size(); ++p) {
        QCOMPARE(db.products[p].product, journal.products[p].product);
        QCOMPARE(db.products[p].batches.count, journal.products[p].batches.count);
      }
      QCOMPARE(db.alarmEpisodes, journal.alarmEpisodes);
      QCOMPARE(db.alarmDurationS, journal.alarmDurationS);
      QCOMPARE(db.operators, journal.operators);
      QVERIFY(!db.operators.empty());
      QCOMPARE(db.heads.size(), std::size_t{1});
      QCOMPARE(db.heads[0].stream, journal.heads[0].stream);
      QCOMPARE(db.heads[0].seq, journal.heads[0].seq);
      QCOMPARE(db.heads[0].hash, journal.heads[0].hash);
    }
    // A's order: its product, judged; B's batches outside an order, and its alarms.
    QCOMPARE(fromDb->scales[0].products.front().product, std::string("Смесь М200"));
    QVERIFY(fromDb->scales[0].verdicts.in + fromDb->scales[0].verdicts.out() > 0);
    QVERIFY(fromDb->scales[1].verdicts.none > 0);
    QVERIFY(fromDb->scales[1].alarmEpisodes >= 2);
  }

  void theReportCommandWritesItsFiles() {
    const QString pdf = dir_.filePath(QStringLiteral("plant.pdf"));
    const QString csv = dir_.filePath(QStringLiteral("plant.csv"));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QProcess command;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("plant-config")));
    command.setProcessEnvironment(env);
    command.start(
        QStringLiteral(ORMIK_PLANT_PATH),
        {"--report", "--from", today, "--to", today, "--pdf", pdf, "--csv", csv, "--scales",
         "scaleA,scaleB", "--plant-db", DbUrl(), "--plant-db-credentials", masterPass_});
    QVERIFY(command.waitForFinished(60000));
    QCOMPARE(command.exitCode(), 0);
    QFile csvFile(csv);
    QVERIFY(csvFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = csvFile.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));  // a byte order mark, for Excel
    const QString text = QString::fromUtf8(bytes);
    for (const char* expected : {"Весы;Продукт;Партий", "scaleA;Смесь М200;", "scaleB;вне заказа;",
                                 "scaleA;Итого по весам;", "Журналы весов на конец периода"}) {
      QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    }
    QFile pdfFile(pdf);
    QVERIFY(pdfFile.open(QIODevice::ReadOnly));
    QVERIFY(pdfFile.read(5) == "%PDF-");
    // Without a database it says so and writes nothing.
    QProcess refused;
    refused.start(QStringLiteral(ORMIK_PLANT_PATH),
                  {"--report", "--from", today, "--to", today, "--pdf", pdf + ".x"});
    QVERIFY(refused.waitForFinished(10000));
    QCOMPARE(refused.exitCode(), 2);
    QVERIFY(!QFile::exists(pdf + ".x"));
  }

  // The database away: the tiles say so, the window goes on turning, and it comes back.
  void theWindowLivesThroughTheDatabaseGone() {
    ScaleTile* tile = plant_->window().tile(QStringLiteral("scaleA"));
    QVERIFY(tile);
    QVERIFY(pg_.Stop());
    QTRY_COMPARE_WITH_TIMEOUT(tile->view().db.health, Health::Unknown, 15000);
    QCOMPARE(QString::fromStdString(tile->view().db.text),
             QStringLiteral("База завода: нет связи с базой"));
    QVERIFY(plant_->window().dbStatus().fullText().startsWith(
        QStringLiteral("База завода: нет связи")));
    // The last batch the database told stays in view.
    QVERIFY(QString::fromStdString(tile->view().lastBatchText)
                .startsWith(QStringLiteral("Последняя партия ")));
    const qint64 stall = LongestStall(3000);
    QVERIFY2(stall < kLongestStallMs, qPrintable(QString::number(stall)));
    QVERIFY(pg_.Start());
    QTRY_COMPARE_WITH_TIMEOUT(tile->view().db.health, Health::Good, 20000);
  }

  // A server that takes the connection and never answers (a hung database, a wrong port)
  // holds nothing: the looks time out on their thread, the window says so.
  void aSilentDatabaseNeverHoldsTheWindow() {
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    std::vector<QTcpSocket*> held;
    connect(&silent, &QTcpServer::newConnection, &silent, [&] {
      while (QTcpSocket* socket = silent.nextPendingConnection()) held.push_back(socket);
    });
    PlantApplication::Settings settings;
    settings.plantDb = QStringLiteral("postgresql://master@127.0.0.1:%1/plant")
                           .arg(silent.serverPort())
                           .toStdString();
    settings.plantDbCredentials = masterPass_;
    settings.dbIntervalMs = 500;
    PlantApplication quiet(settings);
    quiet.Show();
    const qint64 stall = LongestStall(7000);
    QVERIFY2(stall < kLongestStallMs, qPrintable(QString::number(stall)));
    QVERIFY(!held.empty());
    QTRY_VERIFY_WITH_TIMEOUT(
        quiet.window().dbStatus().fullText().contains(QStringLiteral("не ответил")), 10000);
    QVERIFY(quiet.window().tiles().isEmpty());
    QCOMPARE(quiet.window().emptyNote().text(),
             QStringLiteral("Нет связи ни с брокером MQTT, ни с базой завода: весов не видно"));
    // A click on the report is answered, not left hanging: the dialog says why it has no
    // scales to offer.
    quiet.openReport();
    QVERIFY(quiet.reportDialog() && quiet.reportDialog()->isVisible());
    QCOMPARE(
        quiet.reportDialog()->statusLine().text(),
        QStringLiteral("База завода не отвечает: весы для отчёта появятся, когда она ответит"));
  }

  void cleanupTestCase() {
    plant_.reset();
    a_.Terminate();
    b_.Terminate();
  }
};

QTEST_MAIN(TstPlantLive)
#include "tst_plantlive.moc"

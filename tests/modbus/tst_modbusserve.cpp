// The Modbus TCP server inside the program, read by Debian's pymodbus client while the
// simulator doses: every register against what the form shows, the exceptions for writes
// and for addresses outside the map, the fresh bit when the controller goes silent, the
// heartbeat, and an address that is taken. Run under the Russian locale too.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ConsoleApplication.h"
#include "DecimalText.h"
#include "ModbusClient.h"
#include "ModbusRegisterMap.h"
#include "MqttRig.h"

using namespace ormik;
using namespace ormik::test;

namespace {

using Registers = std::vector<quint16>;

quint32 Uint32(const Registers& r, int at) {
  return static_cast<quint32>(r[at]) << 16 | r[at + 1];
}
float Float(const Registers& r, int at) {
  const quint32 bits = Uint32(r, at);
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
qint32 Int32(const Registers& r, int at) {
  return static_cast<qint32>(Uint32(r, at));
}

// A panel's number as the operator reads it, without its unit. The weight shows the
// controller's point while it is not dosing ("0.000") and a comma while it is.
double Shown(const std::string& text) {
  std::string number = text;
  for (const char* unit : {"кГ", "т"}) {
    const std::size_t at = number.find(unit);
    if (at != std::string::npos) number.erase(at);
  }
  std::replace(number.begin(), number.end(), '.', ',');
  return StrToFloat(number);
}

QString ModbusLine(QMainWindow& window) {
  const auto labels = window.statusBar()->findChildren<QLabel*>(QStringLiteral("StatusPanel0"));
  if (labels.isEmpty()) return {};
  for (const QString& line : labels.first()->toolTip().split('\n')) {
    if (line.startsWith(QStringLiteral("Modbus TCP: "))) return line;
  }
  return {};
}

// Batch records in the journal and the last one's net weight.
std::pair<int, double> JournalBatches(const QString& path) {
  std::pair<int, double> result{-1, 0.0};
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "check");
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (db.open()) {
      QSqlQuery q(db);
      if (q.exec("SELECT count(*), (SELECT json_extract(fields, '$.net_kg') FROM records "
                 "WHERE kind = 'batch' ORDER BY seq DESC LIMIT 1) FROM records "
                 "WHERE kind = 'batch'") &&
          q.next()) {
        result = {q.value(0).toInt(), q.value(1).toDouble()};
      }
    }
  }
  QSqlDatabase::removeDatabase("check");
  return result;
}

}  // namespace

class TstModbusServe : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString link_;
  SimRig sim_;
  int port_ = 0;

  ConsoleOptions Options() {
    ConsoleOptions options;
    options.port = link_.toStdString();
    options.frameGapMs = 25;
    options.keepJournal = true;
    options.journalPath = JournalPath().toStdString();
    options.modbus = "127.0.0.1:" + std::to_string(port_);
    return options;
  }
  QString JournalPath() const {
    return dir_.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentTestFunction()));
  }
  std::optional<Registers> ReadAll(int function = 4, int unit = 1) {
    return ReadRegisters(port_, function, 0, kRegisterCount, unit);
  }
  // The status register, or -1 when it could not be read.
  int Status() {
    const auto r = ReadRegisters(port_, 4, kRegStatus, 1);
    return r ? (*r)[0] : -1;
  }

 private slots:
  void initTestCase() {
    QString why;
    if (!HavePymodbus(why)) QSKIP(qPrintable(why));
    QVERIFY(dir_.isValid());
    qInfo("locale: %s", setlocale(LC_NUMERIC, nullptr));
  }

  void init() {
    port_ = FreePort();
    QVERIFY(port_ > 0);
    link_ = dir_.filePath(QStringLiteral("tty-%1").arg(QTest::currentTestFunction()));
    if (!sim_.Start(link_, {}, 10)) QSKIP("no pseudo-terminal here");
  }
  void cleanup() { sim_.Stop(); }

  void registersAsTheFormShowsThemWhileDosing() {
    ConsoleApplication program(Options());
    program.Show();
    QVERIFY(program.modbus() && program.modbus()->serving());
    QTRY_VERIFY_WITH_TIMEOUT(Status() > 0 && (Status() & kStatusFresh), 10000);
    sim_.Do(QStringLiteral("start"));
    bool sawDosing = false;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          const auto r = ReadAll();
          if (r && ((*r)[kRegStatus] & kStatusDosing)) sawDosing = true;
          return r && Uint32(*r, kRegBatches) >= 2;
        }(),
        60000);
    QVERIFY(sawDosing);
    sim_.Do(QStringLiteral("stop"));
    QTRY_VERIFY_WITH_TIMEOUT(!(Status() & kStatusDosing), 10000);
    WghtElements& form = program.window().elements();
    // The values stand still once dosing stopped; a read that raced a change is read again.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          const auto r = ReadAll();
          if (!r) return false;
          const double weight = Shown(form.WeightWPanel.Text());
          const double sum = Shown(form.WeightSPanel.Text());
          const double total = Shown(form.WeightSsPanel.Text());
          return Float(*r, kRegWeightKg) == float(weight) &&
                 Int32(*r, kRegWeightG) == std::lround(weight * 1000) &&
                 Float(*r, kRegSumKg) == float(sum) &&
                 Int32(*r, kRegSumG) == std::lround(sum * 1000) &&
                 Float(*r, kRegTotalT) == float(total) &&
                 Int32(*r, kRegTotalKg) == std::lround(total * 1000) &&
                 Float(*r, kRegResidual) == float(Shown(form.WghtParamMinPanel.Text())) &&
                 Float(*r, kRegDose) == float(Shown(form.WghtParamDozaPanel.Text())) &&
                 Float(*r, kRegLimit) == float(Shown(form.WghtParamMaxPanel.Text()));
        }(),
        10000);
    const auto r = ReadAll();
    QVERIFY(r);
    qInfo("weight %s, sum %s, total %s", form.WeightWPanel.Text().c_str(),
          form.WeightSPanel.Text().c_str(), form.WeightSsPanel.Text().c_str());
    QVERIFY(Float(*r, kRegSumKg) > 0.0f);
    // Whether every value has been read since the start yet depends on the moment; the
    // quality tests follow that bit.
    QCOMPARE(int((*r)[kRegStatus]) & ~int(kStatusConfirmed),
             kStatusLinkUp | kStatusFresh | kStatusJournalOk);
    QCOMPARE(int((*r)[kRegAlarmCode]), 0);
    QCOMPARE(int((*r)[kRegSilenceS]), 0);
    QVERIFY((*r)[kRegHeartbeat] > 0);
    // Batches and the last one's net weight are the journal's.
    QTRY_COMPARE_WITH_TIMEOUT(JournalBatches(JournalPath()).first,
                              int(Uint32(*ReadAll(), kRegBatches)), 15000);
    QCOMPARE(Float(*ReadAll(), kRegLastBatchKg), float(JournalBatches(JournalPath()).second));
    // Holding and input registers are one map; any unit id is answered.
    for (int unit : {0, 1, 17, 255}) {
      QTRY_VERIFY_WITH_TIMEOUT(
          [&] {
            const auto input = ReadAll(4, unit);
            const auto holding = ReadAll(3, unit);
            return input && holding && Float(*input, kRegSumKg) == Float(*holding, kRegSumKg) &&
                   Uint32(*input, kRegBatches) == Uint32(*holding, kRegBatches);
          }(),
          5000);
    }
  }

  // Registers 15-16 are the journal's batch records: right after a restart on a journal
  // that holds batches (the count is taken once the journal has opened, not before), and
  // on as the journal records more (no rules of the server's own, which would begin
  // without the journal's last sum).
  void batchCountAfterARestart() {
    {
      ConsoleApplication program(Options());
      program.Show();
      QTRY_VERIFY_WITH_TIMEOUT(Status() > 0 && (Status() & kStatusFresh), 10000);
      sim_.Do(QStringLiteral("start"));
      QTRY_VERIFY_WITH_TIMEOUT(JournalBatches(JournalPath()).first >= 2, 60000);
      sim_.Do(QStringLiteral("stop"));
      QTRY_VERIFY_WITH_TIMEOUT(!(Status() & kStatusDosing), 10000);
    }
    const auto before = JournalBatches(JournalPath());
    QVERIFY(before.first >= 2);
    ConsoleApplication program(Options());
    program.Show();
    QTRY_VERIFY_WITH_TIMEOUT(Status() > 0 && (Status() & kStatusFresh), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(int(Uint32(*ReadAll(), kRegBatches)), before.first, 10000);
    QCOMPARE(Float(*ReadAll(), kRegLastBatchKg), float(before.second));
    sim_.Do(QStringLiteral("start"));
    QTRY_VERIFY_WITH_TIMEOUT(JournalBatches(JournalPath()).first >= before.first + 1, 60000);
    sim_.Do(QStringLiteral("stop"));
    QTRY_VERIFY_WITH_TIMEOUT(!(Status() & kStatusDosing), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(int(Uint32(*ReadAll(), kRegBatches)),
                              JournalBatches(JournalPath()).first, 15000);
    QCOMPARE(Float(*ReadAll(), kRegLastBatchKg), float(JournalBatches(JournalPath()).second));
  }

  void writesAndAddressesOutsideTheMapAreRefused_data() {
    QTest::addColumn<QStringList>("request");
    QTest::addColumn<QString>("answer");
    QTest::newRow("05") << QStringList{"write", "5"} << "exception 1";
    QTest::newRow("06") << QStringList{"write", "6"} << "exception 1";
    QTest::newRow("15") << QStringList{"write", "15"} << "exception 1";
    QTest::newRow("16") << QStringList{"write", "16"} << "exception 1";
    QTest::newRow("23") << QStringList{"write", "23"} << "exception 1";
    QTest::newRow("16, unit 7") << QStringList{"write", "16", "7"} << "exception 1";
    QTest::newRow("03 at 37") << QStringList{"read", "3", "37", "1"} << "exception 2";
    QTest::newRow("04 across the end") << QStringList{"read", "4", "30", "10"} << "exception 2";
    QTest::newRow("03 far out") << QStringList{"read", "3", "1000", "2"} << "exception 2";
  }
  void writesAndAddressesOutsideTheMapAreRefused() {
    QFETCH(QStringList, request);
    QFETCH(QString, answer);
    ConsoleApplication program(Options());
    program.Show();
    QTRY_VERIFY_WITH_TIMEOUT(Status() > 0 && (Status() & kStatusFresh), 10000);
    QCOMPARE(ClientSays(port_, request), answer);
    // Nothing written: register 0 (the weight) is still the form's.
    const double weight = Shown(program.window().elements().WeightWPanel.Text());
    QTRY_COMPARE_WITH_TIMEOUT(Float(*ReadAll(), kRegWeightKg), float(weight), 5000);
    QVERIFY((*ReadAll())[0] != 1);
  }

  void freshBitFallsWhenTheControllerGoesSilent() {
    ConsoleApplication program(Options());
    program.Show();
    QTRY_VERIFY_WITH_TIMEOUT(Status() > 0 && (Status() & kStatusFresh), 10000);
    sim_.Do(QStringLiteral("silence on"));
    QTRY_VERIFY_WITH_TIMEOUT(!(Status() & kStatusFresh), 3000);
    QTRY_VERIFY_WITH_TIMEOUT((*ReadRegisters(port_, 4, kRegSilenceS, 1))[0] >= 2, 5000);
    sim_.Do(QStringLiteral("silence off"));
    QTRY_VERIFY_WITH_TIMEOUT(Status() & kStatusFresh, 10000);
    QCOMPARE(int((*ReadRegisters(port_, 4, kRegSilenceS, 1))[0]), 0);
  }

  // 10 ticks a second, on a busy machine too: loose bounds.
  void heartbeatRisesTenTimesASecond() {
    ConsoleApplication program(Options());
    program.Show();
    QTRY_VERIFY_WITH_TIMEOUT(Status() > 0, 10000);
    const QString said =
        ClientSays(port_, {"watch", QString::number(kRegHeartbeat), "1", "3"}, 30000);
    const QStringList lines = said.split('\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.size() > 10, qPrintable(said));
    const QStringList first = lines.first().split(' ');
    const QStringList last = lines.last().split(' ');
    const double seconds = last[0].toDouble() - first[0].toDouble();
    const int ticks = (last[1].toInt() - first[1].toInt() + 65536) % 65536;
    const double perSecond = ticks / seconds;
    qInfo("heartbeat: %d in %.2f s, %.2f/s", ticks, seconds, perSecond);
    QVERIFY(perSecond > 7.0 && perSecond < 13.0);
  }

  // An address that is taken: a clear message, no server, the console polls on.
  void addressInUse() {
    QTcpServer squatter;
    QVERIFY(squatter.listen(QHostAddress::LocalHost, static_cast<quint16>(port_)));
    ConsoleApplication program(Options());
    program.Show();
    QVERIFY(program.modbus() && !program.modbus()->serving());
    const QString expected =
        QStringLiteral("Modbus TCP: адрес 127.0.0.1:%1 уже занят другой программой").arg(port_);
    QVERIFY2(ModbusLine(program.window()).startsWith(expected),
             qPrintable(ModbusLine(program.window())));
    QTRY_VERIFY_WITH_TIMEOUT(program.modbus()->openNotice(), 5000);
    QVERIFY(program.modbus()->openNotice()->text().startsWith(expected));
    QVERIFY(program.modbus()->openNotice()->text().contains("опрос весов продолжается"));
    program.modbus()->openNotice()->close();
    // Polling goes on: the weight is shown.
    WghtElements& form = program.window().elements();
    QTRY_VERIFY_WITH_TIMEOUT(form.WeightWPanel.Text().find("кГ") != std::string::npos, 10000);
  }
};

QTEST_MAIN(TstModbusServe)
#include "tst_modbusserve.moc"

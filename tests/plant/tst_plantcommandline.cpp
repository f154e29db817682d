// ormik-plant's command line: its options and the report's in one table, the settings
// files' keys, and what is refused (a password in an address, a CA without TLS).
#include <QTest>

#include "PlantCommandLine.h"
#include "ProgramRun.h"

using ormik::PlantCommandLineResult;
using ormik::SettingEntry;
using ormik::test::ToArgs;

namespace {

constexpr int kRun = static_cast<int>(PlantCommandLineResult::Outcome::Run);
constexpr int kHelp = static_cast<int>(PlantCommandLineResult::Outcome::Help);
constexpr int kReport = static_cast<int>(PlantCommandLineResult::Outcome::Report);
constexpr int kError = static_cast<int>(PlantCommandLineResult::Outcome::Error);

const QString kDb = QStringLiteral("postgresql://master@db.plant/plant");

}  // namespace

class TstPlantCommandLine : public QObject {
  Q_OBJECT

 private slots:
  void parses_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("said");  // the error's words, or the broker and the database
    QTest::newRow("nothing") << QStringList{} << kRun << "|";
    QTest::newRow("both") << QStringList{"--mqtt", "mqtt://broker.plant", "--plant-db", kDb} << kRun
                          << "mqtt://broker.plant|" + kDb;
    QTest::newRow("help") << QStringList{"--help"} << kHelp << "|";
    QTest::newRow("a password in the broker's address")
        << QStringList{"--mqtt", "mqtt://u:secret@broker"} << kError << "пароль";
    QTest::newRow("a password in the database's address")
        << QStringList{"--plant-db", "postgresql://master:secret@db/plant"} << kError << "пароль";
    QTest::newRow("a CA without TLS")
        << QStringList{"--mqtt", "mqtt://broker", "--mqtt-ca", "/etc/ca.crt"} << kError
        << "--mqtt-ca действует только с mqtts://";
    QTest::newRow("a stray argument")
        << QStringList{"mqtt://u:secret@broker"} << kError << "лишний аргумент «mqtt://***@broker»";
    QTest::newRow("a report") << QStringList{"--report", "--from",     "01.12.2026",
                                             "--to",     "2026-12-31", "--pdf",
                                             "p.pdf",    "--plant-db", kDb}
                              << kReport << "|" + kDb;
    QTest::newRow("a report without a file")
        << QStringList{"--report", "--from", "01.12.2026", "--to", "31.12.2026", "--plant-db", kDb}
        << kError << "--report нужен --pdf FILE или --csv FILE";
    QTest::newRow("a report without the database")
        << QStringList{"--report", "--from", "01.12.2026", "--to", "31.12.2026", "--csv", "c.csv"}
        << kError << "--report нужна база завода";
    QTest::newRow("a report backwards")
        << QStringList{"--report", "--from", "31.12.2026", "--to", "01.12.2026",
                       "--csv",    "c",      "--plant-db", kDb}
        << kError << "--to раньше --from";
    QTest::newRow("no such day") << QStringList{"--report", "--from",     "31.02.2026",
                                                "--to",     "01.03.2026", "--csv",
                                                "c",        "--plant-db", kDb}
                                 << kError << "--from принимает день";
    QTest::newRow("a report's option alone")
        << QStringList{"--pdf", "p.pdf"} << kError << "--pdf задают с --report";
    QTest::newRow("no scales named")
        << QStringList{"--report", "--from",   "01.12.2026", "--to",       "01.12.2026", "--csv",
                       "c",        "--scales", ",",          "--plant-db", kDb}
        << kError << "--scales требует имена весов";
  }
  void parses() {
    QFETCH(QStringList, args);
    QFETCH(int, outcome);
    QFETCH(QString, said);
    const PlantCommandLineResult r = ormik::ParsePlantCommandLine(ToArgs(args));
    QCOMPARE(static_cast<int>(r.outcome), outcome);
    if (outcome == kError) {
      QVERIFY2(QString::fromStdString(r.message).contains(said), r.message.c_str());
      // No message repeats a password.
      QVERIFY(!QString::fromStdString(r.message).contains(QStringLiteral("secret")));
      return;
    }
    QCOMPARE(QString::fromStdString(r.options.mqttUrl + "|" + r.options.plantDb), said);
  }

  void aReportsDaysAndScales() {
    const PlantCommandLineResult r = ormik::ParsePlantCommandLine(
        ToArgs({"--report", "--from", "2026-12-01", "--to", "31.12.2026", "--csv", "c.csv",
                "--scales", "line1, line2,,line3", "--plant-db", kDb}));
    QCOMPARE(static_cast<int>(r.outcome), kReport);
    QCOMPARE(r.report.from.month, 12);
    QCOMPARE(r.report.to.day, 31);
    QCOMPARE(r.report.csvPath, std::string("c.csv"));
    QVERIFY(r.report.pdfPath.empty());
    QCOMPARE(r.report.scales, (std::vector<std::string>{"line1", "line2", "line3"}));
  }

  // The settings files supply what a desktop icon cannot: the command line still wins, and
  // a bad key is passed over with a warning.
  void settingsAreDefaults() {
    const std::vector<SettingEntry> settings = {
        {"/etc/xdg/ormik/ormik-plant.conf", "mqtt", "mqtt://broker.plant"},
        {"/etc/xdg/ormik/ormik-plant.conf", "plant-db", kDb.toStdString()},
        {"/etc/xdg/ormik/ormik-plant.conf", "port", "/dev/ttyS0"},
        {"/etc/xdg/ormik/ormik-plant.conf", "mqtt-ca", "/etc/ca.crt"},
        {"/home/m/.config/ormik/ormik-plant.conf", "plant-db-credentials",
         "/home/m/.pgpass-plant"}};
    PlantCommandLineResult r = ormik::ParsePlantCommandLine({}, settings);
    QCOMPARE(static_cast<int>(r.outcome), kRun);
    QCOMPARE(r.options.mqttUrl, std::string("mqtt://broker.plant"));
    QCOMPARE(r.options.plantDb, kDb.toStdString());
    QCOMPARE(r.options.plantDbCredentials, std::string("/home/m/.pgpass-plant"));
    // The CA of a plain broker from a file is dropped with a warning, as the console does.
    QVERIFY(r.options.mqttCa.empty());
    QCOMPARE(r.warnings.size(), std::size_t{2});
    QVERIFY(
        QString::fromStdString(r.warnings[0]).contains(QStringLiteral("неизвестный ключ «port»")));
    r = ormik::ParsePlantCommandLine(ToArgs({"--mqtt", "mqtts://other:8883"}), settings);
    QCOMPARE(r.options.mqttUrl, std::string("mqtts://other:8883"));
    QCOMPARE(r.options.mqttCa, std::string("/etc/ca.crt"));
  }

  void theUsageFitsATerminal() {
    for (const QString& line : QString::fromStdString(ormik::PlantUsage()).split('\n')) {
      QVERIFY2(line.size() <= 90, qPrintable(line));
    }
  }
};

QTEST_APPLESS_MAIN(TstPlantCommandLine)
#include "tst_plantcommandline.moc"

// The console's command line: every option's parsing in one table, and the executable's
// answers to a bad or a help request.
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "CommandLine.h"
#include "ProgramRun.h"

using ormik::CommandLineResult;
using ormik::test::ToArgs;

namespace {

// Checks the command line at two levels. The parser tests call ParseCommandLine directly, passing
// settings as a list of entries in place of files, and compare the outcome, options, message and
// warnings. The executable tests start the built console through RunHeadless and check its exit
// code and both output streams. All the files they may need lie under dir_, which initTestCase
// must prepare before any other test runs. Outcomes are kept as int so that they fit the tables'
// int columns.
constexpr int kRun = static_cast<int>(CommandLineResult::Outcome::Run);
constexpr int kHelp = static_cast<int>(CommandLineResult::Outcome::Help);
constexpr int kVersion = static_cast<int>(CommandLineResult::Outcome::Version);
constexpr int kExport = static_cast<int>(CommandLineResult::Outcome::Export);
constexpr int kReport = static_cast<int>(CommandLineResult::Outcome::Report);
constexpr int kError = static_cast<int>(CommandLineResult::Outcome::Error);

}  // namespace

class TstCommandLine : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    // Without a valid directory the paths below would not lead to a private place, so the tests
    // stop here.
    QVERIFY(dir_.isValid());
    // The executable reads settings files: never the real ones.
    qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toLocal8Bit());
    // This variable names the system-wide settings directories and the one above the user's, so
    // both levels are turned away from the machine's own files.
    qputenv("XDG_CONFIG_DIRS", dir_.filePath(QStringLiteral("sys")).toLocal8Bit());
  }

  // A run's port and frame gap are checked when the outcome is Run; a report's file and
  // period start when it is Report.
  void parses_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("gap");
    const QString def = QString::fromStdString(ormik::DefaultPortName());

    // The run's own options.
    QTest::newRow("nothing") << QStringList{} << kRun << def << 25;
    QTest::newRow("port") << QStringList{"--port", "/dev/ttyUSB0"} << kRun << "/dev/ttyUSB0" << 25;
    QTest::newRow("port=") << QStringList{"--port=COM3"} << kRun << "COM3" << 25;
    QTest::newRow("frame gap") << QStringList{"--frame-gap", "40", "--port", "/dev/ttyS1"} << kRun
                               << "/dev/ttyS1" << 40;
    QTest::newRow("help") << QStringList{"--port", "x", "--help"} << kHelp << "x" << 25;
    QTest::newRow("-h") << QStringList{"-h"} << kHelp << def << 25;
    QTest::newRow("version") << QStringList{"--version", "--port", "x"} << kVersion << def << 25;
    QTest::newRow("version with a value") << QStringList{"--version=1"} << kError << def << 25;
    QTest::newRow("switch with a value") << QStringList{"--help=yes"} << kError << def << 25;
    QTest::newRow("unknown option") << QStringList{"--speed", "9600"} << kError << def << 25;
    QTest::newRow("stray argument") << QStringList{"/dev/ttyS1"} << kError << def << 25;
    QTest::newRow("port without value") << QStringList{"--port"} << kError << def << 25;
    QTest::newRow("empty port") << QStringList{"--port="} << kError << def << 25;
    QTest::newRow("gap zero") << QStringList{"--frame-gap", "0"} << kError << def << 25;
    QTest::newRow("gap beyond the tick")
        << QStringList{"--frame-gap", "100"} << kError << def << 25;
    QTest::newRow("gap not a number") << QStringList{"--frame-gap", "2x"} << kError << def << 25;
    QTest::newRow("journal") << QStringList{"--journal", "/x.sqlite"} << kRun << def << 25;
    QTest::newRow("no journal") << QStringList{"--no-journal"} << kRun << def << 25;
    QTest::newRow("both: no journal wins")
        << QStringList{"--journal", "/x", "--no-journal"} << kRun << def << 25;
    QTest::newRow("empty journal") << QStringList{"--journal="} << kError << def << 25;
    QTest::newRow("last of a repeated option")
        << QStringList{"--port", "a", "--port", "b"} << kRun << "b" << 25;
    QTest::newRow("a bad value before a good one")
        << QStringList{"--frame-gap", "0", "--frame-gap", "30"} << kError << def << 25;

    // The plant network.
    QTest::newRow("mqtt") << QStringList{"--mqtt", "mqtt://plant.local"} << kRun << def << 25;
    QTest::newRow("mqtts with a CA")
        << QStringList{"--mqtt", "mqtts://plant.local", "--mqtt-ca", "/etc/ca.pem"} << kRun << def
        << 25;
    // A CA on a plain connection would protect nothing, and say nothing about it.
    QTest::newRow("mqtt:// with a CA")
        << QStringList{"--mqtt", "mqtt://plant.local", "--mqtt-ca", "/etc/ca.pem"} << kError << def
        << 25;
    QTest::newRow("bad broker") << QStringList{"--mqtt", "http://plant.local"} << kError << def
                                << 25;

    // The plant database.
    QTest::newRow("plant-db") << QStringList{"--plant-db", "postgresql://ormik@db.plant/plant",
                                             "--plant-db-credentials", "/etc/ormik/pgpass"}
                              << kRun << def << 25;
    QTest::newRow("plant-db with a password")
        << QStringList{"--plant-db", "postgresql://ormik:pw@db.plant/plant"} << kError << def << 25;
    QTest::newRow("plant-db of another kind")
        << QStringList{"--plant-db", "mysql://db.plant/plant"} << kError << def << 25;

    // --export.
    const QStringList days{"--from", "2025-12-01", "--to", "2025-12-31"};
    for (const char* kind : {"batches", "alarms", "actions", "all"}) {
      QTest::newRow(qPrintable(QStringLiteral("export %1").arg(kind)))
          << (QStringList{"--export", kind} + days) << kExport << def << 25;
    }
    QTest::newRow("export one day")
        << QStringList{"--export=all", "--from=2024-02-29", "--to=2024-02-29"} << kExport << def
        << 25;
    QTest::newRow("export out and journal")
        << (QStringList{"--export", "all", "--out", "a.csv", "--journal", "j"} + days) << kExport
        << def << 25;
    QTest::newRow("export unknown kind")
        << (QStringList{"--export", "weights"} + days) << kError << def << 25;
    QTest::newRow("export no days") << QStringList{"--export", "all"} << kError << def << 25;
    QTest::newRow("export no --to")
        << QStringList{"--export", "all", "--from", "2025-12-01"} << kError << def << 25;
    QTest::newRow("export month 13")
        << QStringList{"--export", "all", "--from", "2025-13-01", "--to", "2025-12-31"} << kError
        << def << 25;
    QTest::newRow("export no 29 February")
        << QStringList{"--export", "all", "--from", "2025-02-29", "--to", "2025-03-01"} << kError
        << def << 25;
    // Days as the window shows them, as well as ISO days.
    QTest::newRow("export days as the window shows them")
        << QStringList{"--export", "all", "--from", "01.12.2025", "--to", "2025-12-31"} << kExport
        << def << 25;
    QTest::newRow("export 31.02") << QStringList{"--export",   "all",  "--from",
                                                 "31.02.2025", "--to", "2025-12-31"}
                                  << kError << def << 25;
    QTest::newRow("export day without leading zero")
        << QStringList{"--export", "all", "--from", "1.12.2025", "--to", "2025-12-31"} << kError
        << def << 25;
    QTest::newRow("export to before from")
        << QStringList{"--export", "all", "--from", "2025-12-31", "--to", "2025-12-01"} << kError
        << def << 25;
    QTest::newRow("days without export") << days << kError << def << 25;
    QTest::newRow("export without journal")
        << (QStringList{"--export", "all", "--no-journal"} + days) << kError << def << 25;

    // --report.
    const QStringList shift{"--from", "2026-12-15 08:00", "--to", "2026-12-15 20:00"};
    const QStringList out{"--out", "r.pdf"};
    QTest::newRow("report") << (QStringList{"--report"} + shift + out) << kReport << def << 25;
    QTest::newRow("report with journal")
        << (QStringList{"--report", "--journal", "j.sqlite"} + shift + out) << kReport << def << 25;
    QTest::newRow("report = form") << QStringList{"--report", "--from=2026-12-15 20:00",
                                                  "--to=2026-12-16 08:00", "--out=r.pdf"}
                                   << kReport << def << 25;
    QTest::newRow("report times as the window shows them")
        << QStringList{"--report", "--from", "15.12.2026 08:00", "--to", "15.12.2026 20:00",
                       "--out",    "r.pdf"}
        << kReport << def << 25;
    QTest::newRow("report no --out") << (QStringList{"--report"} + shift) << kError << def << 25;
    QTest::newRow("report no --to")
        << QStringList{"--report", "--from", "2026-12-15 08:00", "--out", "r.pdf"} << kError << def
        << 25;
    QTest::newRow("report day without time")
        << QStringList{"--report", "--from", "2026-12-15", "--to", "2026-12-16", "--out", "r.pdf"}
        << kError << def << 25;
    QTest::newRow("report hour 24")
        << QStringList{"--report", "--from", "2026-12-15 24:00", "--to", "2026-12-16 08:00",
                       "--out",    "r.pdf"}
        << kError << def << 25;
    QTest::newRow("report to before from")
        << QStringList{"--report", "--from", "2026-12-15 20:00", "--to", "2026-12-15 08:00",
                       "--out",    "r.pdf"}
        << kError << def << 25;
    QTest::newRow("report empty period")
        << QStringList{"--report", "--from", "2026-12-15 08:00", "--to", "2026-12-15 08:00",
                       "--out",    "r.pdf"}
        << kError << def << 25;
    QTest::newRow("report with --export")
        << (QStringList{"--report", "--export", "all"} + shift + out) << kError << def << 25;
    QTest::newRow("report without a journal")
        << (QStringList{"--report", "--no-journal"} + shift + out) << kError << def << 25;
    QTest::newRow("report with a value")
        << (QStringList{"--report=yes"} + shift + out) << kError << def << 25;
    QTest::newRow("times without --report") << shift << kError << def << 25;
  }
  void parses() {
    QFETCH(QStringList, args);
    QFETCH(int, outcome);
    QFETCH(QString, port);
    QFETCH(int, gap);
    const CommandLineResult r = ormik::ParseCommandLine(ToArgs(args));
    QCOMPARE(static_cast<int>(r.outcome), outcome);
    QCOMPARE(r.message.empty(), outcome != kError);
    if (outcome == kRun) {
      QCOMPARE(QString::fromStdString(r.options.port), port);
      QCOMPARE(r.options.frameGapMs, gap);
    }
    if (outcome == kReport) {
      QCOMPARE(r.reportOptions.outPath, std::string("r.pdf"));
      QCOMPARE(r.reportOptions.from.day.day, 15);
      QCOMPARE(r.reportOptions.from.minute, 0);
    }
  }

  // A batch's ticket and an order's report: their number or id and the PDF, and every
  // combination they refuse.
  void ticketAndOrderReport_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("says");  // the error's words, or the PDF's path
    const int ticket = static_cast<int>(CommandLineResult::Outcome::Ticket);
    const int order = static_cast<int>(CommandLineResult::Outcome::OrderReport);
    QTest::newRow("ticket") << QStringList{"--ticket", "42", "--pdf", "t.pdf"} << ticket << "t.pdf";
    QTest::newRow("order report") << QStringList{"--report-order", "З-17",      "--pdf",
                                                 "o.pdf",          "--journal", "/j.sqlite"}
                                  << order << "o.pdf";
    QTest::newRow("ticket without --pdf")
        << QStringList{"--ticket", "42"} << kError << "--ticket нужен --pdf FILE.pdf";
    QTest::newRow("order report without --pdf")
        << QStringList{"--report-order", "З-17"} << kError << "--report-order нужен --pdf FILE.pdf";
    QTest::newRow("ticket without a journal")
        << QStringList{"--ticket", "42", "--pdf", "t.pdf", "--no-journal"} << kError
        << "--ticket нужен журнал, а задан --no-journal";
    QTest::newRow("order report without a journal")
        << QStringList{"--report-order", "З-17", "--pdf", "o.pdf", "--no-journal"} << kError
        << "--report-order нужен журнал, а задан --no-journal";
    QTest::newRow("seq zero") << QStringList{"--ticket", "0", "--pdf", "t.pdf"} << kError
                              << "--ticket принимает номер записи журнала";
    QTest::newRow("seq not a number")
        << QStringList{"--ticket", "4x", "--pdf", "t.pdf"} << kError << "а не «4x»";
    QTest::newRow("seq negative") << QStringList{"--ticket", "-3", "--pdf", "t.pdf"} << kError
                                  << "а не «-3»";
    QTest::newRow("empty order id") << QStringList{"--report-order=", "--pdf", "o.pdf"} << kError
                                    << "--report-order требует номер заказа";
    QTest::newRow("empty pdf") << QStringList{"--ticket", "4", "--pdf="} << kError
                               << "--pdf требует имя файла";
    QTest::newRow("both") << QStringList{"--ticket", "4", "--report-order", "З-17", "--pdf", "x"}
                          << kError << "--ticket и --report-order вместе не задают";
    QTest::newRow("ticket with --report")
        << QStringList{"--ticket",
                       "4",
                       "--pdf",
                       "x",
                       "--report",
                       "--from",
                       "2026-12-15 08:00",
                       "--to",
                       "2026-12-15 20:00",
                       "--out",
                       "r.pdf"}
        << kError << "--ticket не задают с --export, --report или --verify-journal";
    QTest::newRow("ticket with --verify-journal")
        << QStringList{"--ticket", "4", "--pdf", "x", "--verify-journal"} << kError
        << "--ticket не задают с --export, --report или --verify-journal";
    QTest::newRow("ticket with --out") << QStringList{"--ticket", "4", "--pdf", "x", "--out", "y"}
                                       << kError << "--from, --to и --out задают с --export";
    QTest::newRow("pdf alone") << QStringList{"--pdf", "x"} << kError
                               << "--pdf задают с --ticket или --report-order";
  }
  void ticketAndOrderReport() {
    QFETCH(QStringList, args);
    QFETCH(int, outcome);
    QFETCH(QString, says);
    const CommandLineResult r = ormik::ParseCommandLine(ToArgs(args));
    QCOMPARE(static_cast<int>(r.outcome), outcome);
    if (outcome == kError) {
      QVERIFY2(QString::fromStdString(r.message).contains(says), r.message.c_str());
    } else if (outcome == static_cast<int>(CommandLineResult::Outcome::Ticket)) {
      QCOMPARE(r.ticketOptions.seq, std::int64_t{42});
      QCOMPARE(QString::fromStdString(r.ticketOptions.pdfPath), says);
    } else {
      QCOMPARE(QString::fromStdString(r.orderReportOptions.id), QStringLiteral("З-17"));
      QCOMPARE(QString::fromStdString(r.orderReportOptions.pdfPath), says);
      QCOMPARE(r.options.journalPath, std::string("/j.sqlite"));
    }
  }

  void theCommandLineKeepsAJournalUnlessToldNot() {
    auto parsed = ormik::ParseCommandLine({});
    QVERIFY(parsed.options.keepJournal);
    // An empty path beside keepJournal means that no file was named, not that the journal is off.
    QVERIFY(parsed.options.journalPath.empty());
    parsed = ormik::ParseCommandLine({"--journal", "/var/j.sqlite"});
    QVERIFY(parsed.options.keepJournal);
    QCOMPARE(parsed.options.journalPath, std::string("/var/j.sqlite"));
    parsed = ormik::ParseCommandLine({"--no-journal"});
    QVERIFY(!parsed.options.keepJournal);
    QVERIFY(!ormik::ConsoleOptions{}.keepJournal);  // a program built in code keeps none
    // The settings files may name the journal or turn it off; the command line overrides.
    parsed = ormik::ParseCommandLine({}, {{"a.conf", "journal", "/srv/j.sqlite"}});
    // An entry holds the file it came from, the key and the value; the key is the option's name
    // without the dashes.
    QCOMPARE(parsed.options.journalPath, std::string("/srv/j.sqlite"));
    QVERIFY(parsed.warnings.empty());
    parsed = ormik::ParseCommandLine({"--journal", "/x.sqlite"}, {{"a.conf", "journal", "/srv/j"}});
    QCOMPARE(parsed.options.journalPath, std::string("/x.sqlite"));
    parsed = ormik::ParseCommandLine({}, {{"a.conf", "no-journal", "true"}});
    QVERIFY(!parsed.options.keepJournal);
    // An explicit --journal keeps one for this run, whatever the files say; --no-journal
    // beside it still wins.
    const ormik::SettingEntry off{"a.conf", "no-journal", "true"};
    parsed = ormik::ParseCommandLine({"--journal", "/x.sqlite"}, {off});
    QVERIFY(parsed.options.keepJournal);
    // The export row above shows that --no-journal refuses an export. Here the files turn the
    // journal off, and the explicit --journal lifts that, so the export goes ahead.
    parsed = ormik::ParseCommandLine(
        {"--export", "all", "--from", "2025-12-01", "--to", "2025-12-31", "--journal", "/x"},
        {off});
    QCOMPARE(parsed.outcome, CommandLineResult::Outcome::Export);
    QVERIFY(parsed.options.keepJournal);
    parsed = ormik::ParseCommandLine({"--journal", "/x.sqlite", "--no-journal"}, {off});
    QVERIFY(!parsed.options.keepJournal);
    // An option that says nothing of the journal leaves the files' choice in force.
    parsed = ormik::ParseCommandLine({"--port", "COM2"}, {off});
    QVERIFY(!parsed.options.keepJournal);
    // "yes" is not accepted where "true" is. The entry is dropped with one warning, and the
    // journal stays on by default.
    parsed = ormik::ParseCommandLine({}, {{"a.conf", "no-journal", "yes"}});
    QVERIFY(parsed.options.keepJournal);
    QCOMPARE(parsed.warnings.size(), std::size_t{1});
  }

  void aCaWithAPlainBrokerInTheFilesIsDroppedWithAWarning() {
    // A bad line in a settings file must not keep the console from starting, so the outcome is
    // still Run, with the CA left out.
    const auto parsed = ormik::ParseCommandLine(
        {}, {{"a.conf", "mqtt", "mqtt://plant.local"}, {"a.conf", "mqtt-ca", "/etc/ca.pem"}});
    QCOMPARE(parsed.outcome, CommandLineResult::Outcome::Run);
    QVERIFY(parsed.options.mqttCa.empty());
    QCOMPARE(parsed.warnings.size(), std::size_t{1});
    QVERIFY2(QString::fromStdString(parsed.warnings[0]).contains(QStringLiteral("mqtts://")),
             parsed.warnings[0].c_str());
    // Named on the command line, the same pair is an error.
    QCOMPARE(ormik::ParseCommandLine({"--mqtt-ca", "/etc/ca.pem"},
                                     {{"a.conf", "mqtt", "mqtt://plant.local"}})
                 .outcome,
             CommandLineResult::Outcome::Error);
  }

  // A password in the plant database's address is refused wherever it is written, and no
  // message repeats it; the password file's key is taken.
  void aPlantDbPasswordIsNeverTakenNorRepeated() {
    auto parsed = ormik::ParseCommandLine(
        {}, {{"a.conf", "plant-db", "postgresql://ormik:Secret-9@db.plant/plant"},
             {"a.conf", "plant-db-credentials", "/etc/ormik/pgpass"}});
    QCOMPARE(parsed.outcome, CommandLineResult::Outcome::Run);
    QVERIFY(parsed.options.plantDb.empty());
    QCOMPARE(parsed.options.plantDbCredentials, std::string("/etc/ormik/pgpass"));
    QCOMPARE(parsed.warnings.size(), std::size_t{1});
    QVERIFY(parsed.warnings[0].find("Secret-9") == std::string::npos);
    QVERIFY2(QString::fromStdString(parsed.warnings[0]).contains(QStringLiteral("~/.pgpass")),
             parsed.warnings[0].c_str());
    parsed = ormik::ParseCommandLine(
        {"--plant-db", "postgresql://ormik@db.plant/plant?password=Secret-9"});
    QCOMPARE(parsed.outcome, CommandLineResult::Outcome::Error);
    QVERIFY(parsed.message.find("Secret-9") == std::string::npos);
  }

  // What the executable prints: `outHas` on standard output, `errHas` on standard error.
  // An error comes first and alone, with one line saying where the usage is.
  // How many Modbus clients are served at once: the option, or its settings key.
  void modbusClients_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("setting");  // the modbus-clients key's value; none when empty
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("clients");
    QTest::addColumn<int>("warnings");
    // Every row serves Modbus, so the rows differ only in where the number of clients comes from.
    const QStringList serve{"--modbus", "5020"};
    QTest::newRow("default") << serve << QString() << kRun << 32 << 0;
    QTest::newRow("option") << serve + QStringList{"--modbus-clients", "4"} << QString() << kRun
                            << 4 << 0;
    QTest::newRow("setting") << serve << "8" << kRun << 8 << 0;
    // 256 is the largest number accepted, and it wins over the file's 8.
    QTest::newRow("option over the setting")
        << serve + QStringList{"--modbus-clients", "256"} << "8" << kRun << 256 << 0;
    QTest::newRow("zero") << serve + QStringList{"--modbus-clients", "0"} << QString() << kError
                          << 32 << 0;
    // One past the limit: with the row above it, this fixes the upper edge of the range.
    QTest::newRow("too many") << serve + QStringList{"--modbus-clients", "257"} << QString()
                              << kError << 32 << 0;
    QTest::newRow("not a number") << serve + QStringList{"--modbus-clients", "8x"} << QString()
                                  << kError << 32 << 0;
    // The same kind of mistake is an error on the command line but only a warning from a file, and
    // the default of 32 stays.
    QTest::newRow("a bad setting is dropped with a warning") << serve << "-1" << kRun << 32 << 1;
  }
  void modbusClients() {
    QFETCH(QStringList, args);
    QFETCH(QString, setting);
    QFETCH(int, outcome);
    QFETCH(int, clients);
    QFETCH(int, warnings);
    std::vector<ormik::SettingEntry> settings;
    if (!setting.isEmpty()) {
      settings.push_back({"ormik-console.conf", "modbus-clients", setting.toStdString()});
    }
    const CommandLineResult result = ormik::ParseCommandLine(ToArgs(args), settings);
    QCOMPARE(static_cast<int>(result.outcome), outcome);
    // An error row ends here: its clients column is a filler. The message must begin with the
    // option and its range, hence the comparison of the position with 0.
    if (outcome == kError) {
      QVERIFY2(result.message.find("--modbus-clients принимает от 1 до 256") == 0,
               result.message.c_str());
      return;
    }
    QCOMPARE(result.options.modbusClients, clients);
    QCOMPARE(int(result.warnings.size()), warnings);
  }

  // The sealer's socket: the installed service's unless --sealer or the sealer key names
  // another (a full path: a relative one would follow the folder the console started in);
  // a program built in code seals nothing. --key goes with --verify-journal, once an epoch.
  void sealerAndKeys_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("setting");  // the sealer key's value; none when empty
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("sealer");
    QTest::addColumn<QStringList>("keys");
    const int verify = static_cast<int>(CommandLineResult::Outcome::Verify);
    const QString service = QStringLiteral("/run/ormik-sealer/socket");
    const QString k1(64, 'a'), k2 = QStringLiteral("/home/audit/ormik-keys.txt");
    QTest::newRow("default") << QStringList{} << QString() << kRun << service << QStringList{};
    QTest::newRow("option") << QStringList{"--sealer", "/tmp/s.sock"} << QString() << kRun
                            << "/tmp/s.sock" << QStringList{};
    QTest::newRow("setting") << QStringList{} << "/srv/seal.sock" << kRun << "/srv/seal.sock"
                             << QStringList{};
    QTest::newRow("relative") << QStringList{"--sealer", "s.sock"} << QString() << kError << service
                              << QStringList{};
    QTest::newRow("a relative setting is dropped")
        << QStringList{} << "s.sock" << kRun << service << QStringList{};
    QTest::newRow("keys") << QStringList{"--verify-journal", "--key", k1, "--key", k2} << QString()
                          << verify << service << QStringList{k1, k2};
    QTest::newRow("key without the check")
        << QStringList{"--key", k1} << QString() << kError << service << QStringList{};
    QTest::newRow("empty key") << QStringList{"--verify-journal", "--key="} << QString() << kError
                               << service << QStringList{};
  }
  void sealerAndKeys() {
    QFETCH(QStringList, args);
    QFETCH(QString, setting);
    QFETCH(int, outcome);
    QFETCH(QString, sealer);
    QFETCH(QStringList, keys);
    std::vector<ormik::SettingEntry> settings;
    if (!setting.isEmpty())
      settings.push_back({"ormik-console.conf", "sealer", setting.toStdString()});
    const CommandLineResult result = ormik::ParseCommandLine(ToArgs(args), settings);
    QCOMPARE(static_cast<int>(result.outcome), outcome);
    if (outcome == kError) return;
    QCOMPARE(QString::fromStdString(result.options.sealerPath), sealer);
    QCOMPARE(result.verifyOptions.keys, ToArgs(keys));
    QCOMPARE(result.warnings.size(), std::size_t(setting == "s.sock" ? 1 : 0));
    QVERIFY(ormik::ConsoleOptions{}.sealerPath.empty());
  }

  void theExecutableAnswers_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("outHas");
    QTest::addColumn<QString>("errHas");
    const QStringList day{"--from", "2025-12-15", "--to", "2025-12-15"};
    // Help was asked for, so it goes to standard output with code 0; the usage errors below end
    // with code 2.
    QTest::newRow("help") << QStringList{"--help"} << 0 << "--port DEVICE" << QString();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QString()
                                    << "ormik-console: неизвестный параметр --bogus";
    QTest::newRow("missing value") << QStringList{"--port"} << 2 << QString()
                                   << "ormik-console: у параметра --port нет значения";
    QTest::newRow("a switch with a value")
        << QStringList{"--no-journal=yes"} << 2 << QString()
        << "ormik-console: параметр --no-journal не принимает значения";
    QTest::newRow("bad frame gap")
        << QStringList{"--frame-gap", "200"} << 2 << QString()
        << "ormik-console: --frame-gap принимает от 1 до 80 мс, а не «200»";
    // The message must quote the value as it was typed, so that the user sees which of the two
    // dates is wrong.
    QTest::newRow("bad export date")
        << QStringList{"--export", "all", "--from", "2025-12-32", "--to", "2025-12-31"} << 2
        << QString() << "«2025-12-32»";
    QTest::newRow("unknown export kind")
        << (QStringList{"--export", "everything"} + day) << 2 << QString() << "«everything»";
    // The end and the output file are missing as well as the time being bad; the answer must still
    // name --report.
    QTest::newRow("bad report time")
        << QStringList{"--report", "--from", "yesterday"} << 2 << QString() << "--report";
    QTest::newRow("mqtt-ca with mqtt://")
        << QStringList{"--mqtt", "mqtt://127.0.0.1", "--mqtt-ca", "ca.pem"} << 2 << QString()
        << "--mqtt-ca";
  }
  void theExecutableAnswers() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, outHas);
    QFETCH(QString, errHas);
    const auto run = ormik::test::RunHeadless(QStringLiteral(ORMIK_CONSOLE_PATH), args,
                                              dir_.filePath(QStringLiteral("home")));
    // Comes first, because the exit code and output of a run that did not finish say nothing.
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == exitCode, run.err.constData());
    const QString out = QString::fromUtf8(run.out);
    // Any text contains an empty string, so a row that expects silence passes this check whatever
    // was printed; the isEmpty checks below do that part.
    QVERIFY2(out.contains(outHas), qPrintable(out));
    QVERIFY2(run.errText().contains(errHas), run.err.constData());
    if (outHas.isEmpty()) QVERIFY(out.isEmpty());
    if (errHas.isEmpty()) QVERIFY2(run.err.isEmpty(), run.err.constData());
    if (exitCode == 2) {
      QVERIFY2(run.errText().startsWith(QStringLiteral("ormik-console: ")), run.err.constData());
      // The first line is compared with itself, which leaves two real conditions: there are
      // exactly two lines, and the second is the hint. For "--bogus" they are the unknown option's
      // message and the pointer to --help. The final line break is dropped by SkipEmptyParts.
      QCOMPARE(run.errText().split(QLatin1Char('\n'), Qt::SkipEmptyParts),
               (QStringList{run.errText().section(QLatin1Char('\n'), 0, 0),
                            QStringLiteral("Подробнее: ormik-console --help")}));
    } else {
      // The one row with exit code 0 is the help, so the output must open with the usage, with
      // nothing printed before it.
      QVERIFY2(out.startsWith(QStringLiteral("Использование:")), qPrintable(out));
    }
  }

  void theExecutableTellsItsVersion() {
    const auto run = ormik::test::RunHeadless(QStringLiteral(ORMIK_CONSOLE_PATH), {"--version"},
                                              dir_.filePath(QStringLiteral("home")));
    QCOMPARE(run.exitCode, 0);
    const QString out = QString::fromUtf8(run.out);
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.size() == 6, qPrintable(out));
    QVERIFY2(QRegularExpression(QStringLiteral("^ormik-console \\d+\\.\\d+\\.\\d+$"))
                 .match(lines[0])
                 .hasMatch(),
             qPrintable(out));
    // Then the sums of the program and its modules, as sha256sum has them.
    QProcess sha256sum;
    sha256sum.start(
        QStringLiteral("sha256sum"),
        {QStringLiteral(ORMIK_CONSOLE_PATH), QStringLiteral(ORMIK_MQTT_MODULE_PATH),
         QStringLiteral(ORMIK_MODBUS_MODULE_PATH), QStringLiteral(ORMIK_PLANTDB_MODULE_PATH)});
    QVERIFY(sha256sum.waitForFinished(30000));
    const QStringList sums =
        QString::fromUtf8(sha256sum.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(sums.size(), 4);
    QCOMPARE(lines.mid(2), sums);
    QCOMPARE(lines[1], lines[0].section(u' ', 1).prepend(QStringLiteral("ПО: ")) +
                           QStringLiteral(", контрольная сумма ") + sums[0].left(16));
  }
};

// The tests open no window, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(TstCommandLine)
#include "tst_commandline.moc"

// ormik-console --export as an operator runs it: arguments, exit status, where the CSV goes.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "CommandLine.h"
#include "JournalPath.h"
#include "JournalStore.h"

using ormik::CommandLineResult;

namespace {

std::vector<std::string> ToArgs(const QStringList& list) {
  std::vector<std::string> args;
  for (const QString& a : list) args.push_back(a.toStdString());
  return args;
}

}  // namespace

class TstExportCommand : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString journal_;

  // Runs the console with no display at all: the export must not need one.
  QProcess* Run(const QStringList& args) {
    auto* console = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("HOME"), dir_.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("home/.local/share")));
    console->setProcessEnvironment(env);
    console->start(QStringLiteral(ORMIK_CONSOLE_PATH), args);
    console->waitForFinished(10000);
    return console;
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    journal_ = dir_.filePath(QStringLiteral("j.sqlite"));
    ormik::JournalStore store(journal_);
    QVERIFY(store.Open().ok);
    ormik::JournalRecord record;
    record.at = {1765774805000, 3 * 3600};  // 15.12.2025 08:00:05 in Moscow
    record.kind = "batch";
    record.fields = {{"net_kg", 4.25}};
    std::vector<ormik::JournalRecord> records{record};
    ormik::JournalFault fault;
    QVERIFY(store.Append(records, fault));
  }

  void parsesTheExportArguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("outcome");
    const auto run = static_cast<int>(CommandLineResult::Outcome::Run);
    const auto exp = static_cast<int>(CommandLineResult::Outcome::Export);
    const auto error = static_cast<int>(CommandLineResult::Outcome::Error);
    const QStringList days{"--from", "2025-12-01", "--to", "2025-12-31"};
    QTest::newRow("journal") << QStringList{"--journal", "/x.sqlite"} << run;
    QTest::newRow("no journal") << QStringList{"--no-journal"} << run;
    QTest::newRow("both: no journal wins") << QStringList{"--journal", "/x", "--no-journal"} << run;
    QTest::newRow("empty journal") << QStringList{"--journal="} << error;
    for (const char* kind : {"batches", "alarms", "actions", "all"}) {
      QTest::newRow(kind) << (QStringList{"--export", kind} + days) << exp;
    }
    QTest::newRow("one day") << QStringList{"--export=all", "--from=2024-02-29", "--to=2024-02-29"}
                             << exp;
    QTest::newRow("out and journal")
        << (QStringList{"--export", "all", "--out", "a.csv", "--journal", "j"} + days) << exp;
    QTest::newRow("unknown kind") << (QStringList{"--export", "weights"} + days) << error;
    QTest::newRow("no days") << QStringList{"--export", "all"} << error;
    QTest::newRow("no --to") << QStringList{"--export", "all", "--from", "2025-12-01"} << error;
    QTest::newRow("month 13") << QStringList{"--export",   "all",  "--from",
                                             "2025-13-01", "--to", "2025-12-31"}
                              << error;
    QTest::newRow("no 29 February")
        << QStringList{"--export", "all", "--from", "2025-02-29", "--to", "2025-03-01"} << error;
    QTest::newRow("day first") << QStringList{"--export",   "all",  "--from",
                                              "01.12.2025", "--to", "2025-12-31"}
                               << error;
    QTest::newRow("to before from")
        << QStringList{"--export", "all", "--from", "2025-12-31", "--to", "2025-12-01"} << error;
    QTest::newRow("days without export") << days << error;
    QTest::newRow("export without journal")
        << (QStringList{"--export", "all", "--no-journal"} + days) << error;
  }
  void parsesTheExportArguments() {
    QFETCH(QStringList, args);
    QFETCH(int, outcome);
    const CommandLineResult r = ormik::ParseCommandLine(ToArgs(args));
    QCOMPARE(static_cast<int>(r.outcome), outcome);
    QCOMPARE(r.message.empty(), outcome != static_cast<int>(CommandLineResult::Outcome::Error));
  }

  void theCommandLineKeepsAJournalUnlessToldNot() {
    auto parsed = ormik::ParseCommandLine({});
    QVERIFY(parsed.options.keepJournal);
    QVERIFY(parsed.options.journalPath.empty());
    parsed = ormik::ParseCommandLine({"--journal", "/var/j.sqlite"});
    QVERIFY(parsed.options.keepJournal);
    QCOMPARE(parsed.options.journalPath, std::string("/var/j.sqlite"));
    parsed = ormik::ParseCommandLine({"--no-journal"});
    QVERIFY(!parsed.options.keepJournal);
    QVERIFY(!ormik::ConsoleOptions{}.keepJournal);  // a program built in code keeps none
    // The settings files may name the journal or turn it off; the command line overrides.
    parsed = ormik::ParseCommandLine({}, {{"a.conf", "journal", "/srv/j.sqlite"}});
    QCOMPARE(parsed.options.journalPath, std::string("/srv/j.sqlite"));
    QVERIFY(parsed.warnings.empty());
    parsed = ormik::ParseCommandLine({"--journal", "/x.sqlite"}, {{"a.conf", "journal", "/srv/j"}});
    QCOMPARE(parsed.options.journalPath, std::string("/x.sqlite"));
    parsed = ormik::ParseCommandLine({}, {{"a.conf", "no-journal", "true"}});
    QVERIFY(!parsed.options.keepJournal);
    parsed = ormik::ParseCommandLine({}, {{"a.conf", "no-journal", "yes"}});
    QVERIFY(parsed.options.keepJournal);
    QCOMPARE(parsed.warnings.size(), std::size_t{1});
  }

  void theJournalIsNamedAfterThePort_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("file");
    QTest::newRow("linux") << "/dev/ttyUSB0"
                           << "journal-ttyUSB0.sqlite";
    QTest::newRow("windows") << "COM1"
                             << "journal-COM1.sqlite";
    QTest::newRow("windows device path") << "\\\\.\\COM10"
                                         << "journal-COM10.sqlite";
    QTest::newRow("odd characters") << "/tmp/my port:1"
                                    << "journal-my_port_1.sqlite";
  }
  void theJournalIsNamedAfterThePort() {
    QFETCH(QString, port);
    QFETCH(QString, file);
    QCOMPARE(ormik::JournalFileName(port), file);
  }

  void exitStatusAndOutput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("stdoutStart");
    QTest::addColumn<QString>("stderrHas");
    const QStringList day{"--from", "2025-12-15", "--to", "2025-12-15"};
    const QString j = dir_.filePath(QStringLiteral("j.sqlite"));
    QTest::newRow("to standard output")
        << (QStringList{"--export", "batches", "--journal", j} + day) << 0
        << QByteArray("\xEF\xBB\xBF") + QStringLiteral("№;Дата;Время;Нетто, кг").toUtf8()
        << QString();
    QTest::newRow("bad date: usage, 2")
        << QStringList{"--export", "all", "--from", "2025-12-32", "--to", "2025-12-31"} << 2
        << QByteArray() << QStringLiteral("Usage: ormik-console");
    QTest::newRow("unknown kind: usage, 2")
        << (QStringList{"--export", "everything"} + day) << 2 << QByteArray()
        << QStringLiteral("Usage: ormik-console");
    QTest::newRow("missing journal: 1")
        << (QStringList{"--export", "all", "--journal", dir_.filePath("none.sqlite")} + day) << 1
        << QByteArray() << QStringLiteral("журнал не найден");
    QTest::newRow("the port's journal is missing: 1")
        << (QStringList{"--export", "all", "--port", "/dev/ttyUSB9"} + day) << 1 << QByteArray()
        << QStringLiteral("ormik-console/journal-ttyUSB9.sqlite");
    QTest::newRow("not a journal: 1")
        << (QStringList{"--export", "all", "--journal", QStringLiteral(ORMIK_CONSOLE_PATH)} + day)
        << 1 << QByteArray() << QStringLiteral("не журнал консоли");
  }
  void exitStatusAndOutput() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, stdoutStart);
    QFETCH(QString, stderrHas);
    QProcess* console = Run(args);
    QCOMPARE(console->exitStatus(), QProcess::NormalExit);
    const QByteArray out = console->readAllStandardOutput();
    const QString err = QString::fromUtf8(console->readAllStandardError());
    QVERIFY2(console->exitCode() == exitCode, qPrintable(err));
    QVERIFY2(out.startsWith(stdoutStart), out.constData());
    if (stdoutStart.isEmpty()) QVERIFY(out.isEmpty());
    QVERIFY2(err.contains(stderrHas), qPrintable(err));
  }

  void outWritesTheFileAndNothingElse() {
    const QString csv = dir_.filePath(QStringLiteral("out.csv"));
    QProcess* console = Run({"--export", "batches", "--journal", journal_, "--from", "2025-12-15",
                             "--to", "2025-12-15", "--out", csv});
    QVERIFY2(console->exitCode() == 0, console->readAllStandardError().constData());
    QVERIFY(console->readAllStandardOutput().isEmpty());
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.startsWith("\xEF\xBB\xBF"), bytes.constData());
    const QString text = QString::fromUtf8(bytes);
    QVERIFY2(text.endsWith(QStringLiteral("\r\n1;15.12.2025;08:00:05;4,25;;;;;;\r\n")),
             qPrintable(text));

    // A failed export leaves no file behind.
    const QString failed = dir_.filePath(QStringLiteral("failed.csv"));
    console = Run({"--export", "batches", "--journal", dir_.filePath("none"), "--from",
                   "2025-12-15", "--to", "2025-12-15", "--out", failed});
    QCOMPARE(console->exitCode(), 1);
    QVERIFY(!QFile::exists(failed));
  }
};

QTEST_GUILESS_MAIN(TstExportCommand)
#include "tst_exportcommand.moc"

// ormik-console --export as an operator runs it: arguments, exit status, where the CSV goes.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "JournalPath.h"
#include "JournalStore.h"
#include "ProgramRun.h"

// Runs the built console program with --export as a child process and checks its exit status,
// standard output, error text and output file. One journal holding a single batch record is
// written before the first test, and the export tests only read it, so its values reappear in the
// expected CSV. The table of port names calls the naming function directly, without a process.
class TstExportCommand : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  // Set once in initTestCase; exitStatusAndOutput_data builds the same path again, so the file
  // name must change in both places.
  QString journal_;

  // Runs the console with no display at all: the export must not need one.
  ormik::test::ProgramRun Run(const QStringList& args) {
    return ormik::test::RunHeadless(QStringLiteral(ORMIK_CONSOLE_PATH), args,
                                    dir_.filePath(QStringLiteral("home")));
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
    // A named vector, because Append writes the assigned sequence numbers back into the records it
    // is given.
    std::vector<ormik::JournalRecord> records{record};
    ormik::JournalFault fault;
    QVERIFY(store.Append(records, fault));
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
    // Only the part after the last slash counts, "my port:1"; its space and its colon each become
    // an underscore.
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
        << QByteArray("\xEF\xBB\xBF") + QStringLiteral("№;№ за сутки;Дата;Время;Нетто, кг").toUtf8()
        << QString();
    QTest::newRow("missing journal: 1")
        << (QStringList{"--export", "all", "--journal", dir_.filePath("none.sqlite")} + day) << 1
        << QByteArray() << QStringLiteral("журнал не найден");
    // With no --journal the path comes from the port, so the error text must name the file derived
    // from /dev/ttyUSB9.
    QTest::newRow("the port's journal is missing: 1")
        << (QStringList{"--export", "all", "--port", "/dev/ttyUSB9"} + day) << 1 << QByteArray()
        << QStringLiteral("ormik-console/journal-ttyUSB9.sqlite");
    // The console's own executable serves as a file that exists but holds no journal, which sets
    // this error apart from a missing file.
    QTest::newRow("not a journal: 1")
        << (QStringList{"--export", "all", "--journal", QStringLiteral(ORMIK_CONSOLE_PATH)} + day)
        << 1 << QByteArray() << QStringLiteral("не журнал консоли");
  }
  void exitStatusAndOutput() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, stdoutStart);
    QFETCH(QString, stderrHas);
    const auto console = Run(args);
    QVERIFY(console.finished);
    const QByteArray out = console.out;
    const QString err = console.errText();
    QVERIFY2(console.exitCode == exitCode, qPrintable(err));
    QVERIFY2(out.startsWith(stdoutStart), out.constData());
    // Every output starts with an empty prefix, so the check above proves nothing for the failing
    // rows; here they must print nothing at all. An empty stderrHas likewise matches any error
    // text.
    if (stdoutStart.isEmpty()) QVERIFY(out.isEmpty());
    QVERIFY2(err.contains(stderrHas), qPrintable(err));
  }

  void outWritesTheFileAndNothingElse() {
    const QString csv = dir_.filePath(QStringLiteral("out.csv"));
    auto console = Run({"--export", "batches", "--journal", journal_, "--from", "2025-12-15",
                        "--to", "2025-12-15", "--out", csv});
    QVERIFY2(console.exitCode == 0, console.err.constData());
    QVERIFY(console.out.isEmpty());
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.startsWith("\xEF\xBB\xBF"), bytes.constData());
    const QString text = QString::fromUtf8(bytes);
    // The one record gives number 1, number 1 of its day, its local date and time, and 4.25 kg as
    // 4,250; the remaining columns stay empty because the record has no other field. The leading
    // line break shows that the row starts a line of its own.
    QVERIFY2(text.endsWith(QStringLiteral("\r\n1;1;15.12.2025;08:00:05;4,250;;;;;;;;;;;;\r\n")),
             qPrintable(text));

    // A failed export leaves no file behind.
    const QString failed = dir_.filePath(QStringLiteral("failed.csv"));
    console = Run({"--export", "batches", "--journal", dir_.filePath("none"), "--from",
                   "2025-12-15", "--to", "2025-12-15", "--out", failed});
    QCOMPARE(console.exitCode, 1);
    QVERIFY(!QFile::exists(failed));
  }
};

QTEST_GUILESS_MAIN(TstExportCommand)
#include "tst_exportcommand.moc"

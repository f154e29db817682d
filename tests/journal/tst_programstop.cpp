// The program stopped by a signal (a logout, a shutdown, Ctrl+C) ends as cleanly as when
// its window is closed: the journal's last record is the clean stop.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

#include "ConsoleProcess.h"
#include "StoredJournal.h"

using ormik::test::ConsoleProcess;
using ormik::test::ReadJournal;

class TestProgramStop : public QObject {
  Q_OBJECT

 private slots:
  void signalEndsTheRunCleanly_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
  }
  void signalEndsTheRunCleanly() {
    QFETCH(int, signal);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString journal = dir.filePath(QStringLiteral("journal.sqlite"));
    ConsoleProcess console;
    console.Env(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    QVERIFY(console.Start(
        {"--port", dir.filePath(QStringLiteral("no-such-device")), "--journal", journal}));
    // Running: the start is on disk and the missing device has been told.
    QTRY_VERIFY_WITH_TIMEOUT(ReadJournal(journal).size() >= 2, 15000);

    QCOMPARE(::kill(static_cast<pid_t>(console.pid()), signal), 0);
    QVERIFY(console.process().waitForFinished(10000));
    QCOMPARE(console.exitStatus(), QProcess::NormalExit);
    QCOMPARE(console.exitCode(), 0);
    const auto records = ReadJournal(journal);
    QVERIFY(!records.empty());
    QCOMPARE(records.front().kind, QStringLiteral("program_start"));
    QCOMPARE(records.back().kind, QStringLiteral("program_stop"));
  }
};

QTEST_GUILESS_MAIN(TestProgramStop)
#include "tst_programstop.moc"

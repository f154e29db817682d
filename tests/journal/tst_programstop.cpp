// The program stopped by a signal (a logout, a shutdown, Ctrl+C) ends as cleanly as when
// its window is closed: the journal's last record is the clean stop.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

#include "StoredJournal.h"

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
    QProcess console;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    console.setProcessEnvironment(env);
    console.setStandardOutputFile(QProcess::nullDevice());
    console.setStandardErrorFile(QProcess::nullDevice());
    console.start(QStringLiteral(ORMIK_CONSOLE_PATH),
                  {"--port", dir.filePath(QStringLiteral("no-such-device")), "--journal", journal});
    QVERIFY(console.waitForStarted());
    // Running: the start is on disk and the missing device has been told.
    QTRY_VERIFY_WITH_TIMEOUT(ReadJournal(journal).size() >= 2, 15000);

    QCOMPARE(::kill(static_cast<pid_t>(console.processId()), signal), 0);
    QVERIFY(console.waitForFinished(10000));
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

// The program as started from the command line.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include "CommandLine.h"
#include "ConsoleProcess.h"
#include "ConsoleProgram.h"
#include "ScriptedPeer.h"

using ormik::CommandLineResult;
using ormik::test::ConsoleProcess;

namespace {

// Searches the whole tree below the status bar, so a check can ask whether a text is shown without
// depending on which label carries it or on their order.
QStringList StatusTexts(QMainWindow& window) {
  QStringList texts;
  for (const QLabel* label : window.statusBar()->findChildren<QLabel*>()) texts << label->text();
  return texts;
}

}  // namespace

// The first test runs the executable as a separate process and judges it by its output. The other
// two build a ConsoleProgram in this process, where the window, the console and the link can be
// examined directly.
class TstProgramEntry : public QObject {
  Q_OBJECT

  QTemporaryDir config_;

 private slots:
  void initTestCase() {
    // The executable reads settings files: never the real ones.
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", config_.filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", config_.filePath(QStringLiteral("sys")).toLocal8Bit());
  }

  void theExecutableRunsOnTheFilesPortUnlessTheCommandLineNamesOne_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("opened");  // the device it tries first
    QTest::newRow("from the file") << QStringList{} << "ttyFromFile";
    // Only the option is given here; its value, a path in the temporary directory, is appended in
    // the test body.
    QTest::newRow("from the command line") << QStringList{"--port"} << "ttyFromArgs";
  }
  void theExecutableRunsOnTheFilesPortUnlessTheCommandLineNamesOne() {
    QFETCH(QStringList, args);
    QFETCH(QString, opened);
    const QString userFile = config_.filePath(QStringLiteral("home/ormik/ormik-console.conf"));
    QVERIFY(QDir().mkpath(QFileInfo(userFile).absolutePath()));
    {
      // The block closes the file, and so flushes it, before the console starts. The value 200
      // lies outside 1 to 80, so that key must be skipped with a message while the port from the
      // same file still counts.
      QFile file(userFile);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("port=" + config_.filePath("ttyFromFile").toUtf8() + "\nframe-gap=200\n");
    }
    if (!args.isEmpty()) args << config_.filePath(QStringLiteral("ttyFromArgs"));
    ConsoleProcess console;
    console.Env(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("ormik.serial.trace.debug=true"))
        .KeepErrors();
    QVERIFY(console.Start(args));
    QByteArray err;
    const QByteArray failedOpen = "open " + config_.filePath(opened).toUtf8() + " failed";
    // Neither device exists, so the path in the failure message tells which source won. Output may
    // arrive in pieces and is gathered in err; nothing more is read after the kill, so the
    // settings message must be in it by then.
    QTRY_VERIFY_WITH_TIMEOUT((err += console.Output()).contains(failedOpen), 10000);
    console.Kill();
    QVERIFY2(err.contains(
                 userFile.toUtf8() +
                 QStringLiteral(": frame-gap принимает от 1 до 80 мс, а не «200»; ключ пропущен")
                     .toUtf8()),
             err.constData());
    QFile::remove(userFile);
  }

  void panelZeroSaysWhyTheDeviceCannotBeUsed() {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("ttyUSB7"));
    ormik::QtSerialLink link(missing);
    ormik::ConsoleProgram program(link);
    program.Show();
    QTRY_VERIFY(StatusTexts(program.window())
                    .contains(QStringLiteral("Порт %1: нет устройства").arg(missing)));
  }

  void closingTheWindowEndsTheProgramAtOnce() {
    ormik::e2e::ScriptedPeer peer;  // answers nothing: the first request stays outstanding
    QString error;
    if (!peer.Plug(&error)) QSKIP(qPrintable("no pseudo-terminal here: " + error));
    ormik::QtSerialLink link(peer.DeviceName());
    ormik::ConsoleProgram program(link);
    program.Show();
    QTRY_COMPARE(peer.requests.size(), std::size_t{1});
    QVERIFY(StatusTexts(program.window()).contains(QStringLiteral("Порт ") + peer.DeviceName()));
    QCOMPARE(program.console().WaitAnswer, std::uint8_t{1});

    QElapsedTimer sinceClose;
    // The close has to happen inside exec(), which is what it is expected to end; hence the timer.
    QTimer::singleShot(50, &program.window(), [&] {
      sinceClose.start();
      program.window().close();
    });
    QTimer watchdog;  // fails the test rather than hanging it
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    // At 4 s this fires before the 5 s reply time-out, so a close that waited for the reply would
    // end with exit code 1 instead of 0.
    watchdog.start(4000);
    QCOMPARE(qApp->exec(), 0);
    // Well inside the 5 s that waiting for the outstanding reply would take.
    QVERIFY2(sinceClose.elapsed() < 1000, qPrintable(QString::number(sinceClose.elapsed())));
    QVERIFY(!link.IsOpen());
  }
};

QTEST_MAIN(TstProgramEntry)
#include "tst_programentry.moc"

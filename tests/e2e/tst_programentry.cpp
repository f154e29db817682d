// The program as started from the command line.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include "CommandLine.h"
#include "ConsoleProgram.h"
#include "ScriptedPeer.h"

using ormik::CommandLineResult;

namespace {

std::vector<std::string> ToArgs(const QStringList& list) {
  std::vector<std::string> args;
  for (const QString& a : list) args.push_back(a.toStdString());
  return args;
}

QStringList StatusTexts(QMainWindow& window) {
  QStringList texts;
  for (const QLabel* label : window.statusBar()->findChildren<QLabel*>()) texts << label->text();
  return texts;
}

}  // namespace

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

  void parsesTheCommandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("gap");
    const auto run = static_cast<int>(CommandLineResult::Outcome::Run);
    const auto help = static_cast<int>(CommandLineResult::Outcome::Help);
    const auto error = static_cast<int>(CommandLineResult::Outcome::Error);
    const QString def = QString::fromStdString(ormik::DefaultPortName());
    QTest::newRow("nothing") << QStringList{} << run << def << 25;
    QTest::newRow("port") << QStringList{"--port", "/dev/ttyUSB0"} << run << "/dev/ttyUSB0" << 25;
    QTest::newRow("port=") << QStringList{"--port=COM3"} << run << "COM3" << 25;
    QTest::newRow("frame gap") << QStringList{"--frame-gap", "40", "--port", "/dev/ttyS1"} << run
                               << "/dev/ttyS1" << 40;
    QTest::newRow("help") << QStringList{"--port", "x", "--help"} << help << "x" << 25;
    QTest::newRow("-h") << QStringList{"-h"} << help << def << 25;
    const auto version = static_cast<int>(CommandLineResult::Outcome::Version);
    QTest::newRow("version") << QStringList{"--version", "--port", "x"} << version << def << 25;
    QTest::newRow("switch with a value") << QStringList{"--help=yes"} << error << def << 25;
    QTest::newRow("unknown option") << QStringList{"--speed", "9600"} << error << def << 25;
    QTest::newRow("stray argument") << QStringList{"/dev/ttyS1"} << error << def << 25;
    QTest::newRow("port without value") << QStringList{"--port"} << error << def << 25;
    QTest::newRow("empty port") << QStringList{"--port="} << error << def << 25;
    QTest::newRow("gap zero") << QStringList{"--frame-gap", "0"} << error << def << 25;
    QTest::newRow("gap beyond the tick") << QStringList{"--frame-gap", "100"} << error << def << 25;
    QTest::newRow("gap not a number") << QStringList{"--frame-gap", "2x"} << error << def << 25;
  }
  void parsesTheCommandLine() {
    QFETCH(QStringList, args);
    QFETCH(int, outcome);
    QFETCH(QString, port);
    QFETCH(int, gap);
    const CommandLineResult r = ormik::ParseCommandLine(ToArgs(args));
    QCOMPARE(static_cast<int>(r.outcome), outcome);
    QCOMPARE(r.message.empty(), outcome != static_cast<int>(CommandLineResult::Outcome::Error));
    if (r.outcome == CommandLineResult::Outcome::Run) {
      QCOMPARE(QString::fromStdString(r.options.port), port);
      QCOMPARE(r.options.frameGapMs, gap);
    }
  }

  void theExecutableAnswersUsageQuestions_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("usageOnStderr");
    QTest::newRow("help") << QStringList{"--help"} << 0 << false;
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << true;
    QTest::newRow("missing value") << QStringList{"--port"} << 2 << true;
  }
  void theExecutableAnswersUsageQuestions() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(bool, usageOnStderr);
    QProcess console;
    console.start(QStringLiteral(ORMIK_CONSOLE_PATH), args);
    QVERIFY(console.waitForFinished(5000));
    QCOMPARE(console.exitStatus(), QProcess::NormalExit);
    QCOMPARE(console.exitCode(), exitCode);
    const QByteArray usage =
        usageOnStderr ? console.readAllStandardError() : console.readAllStandardOutput();
    QVERIFY2(usage.contains("Usage: ormik-console") && usage.contains("--port DEVICE"),
             usage.constData());
  }

  void theExecutableTellsItsVersion() {
    QProcess console;
    console.start(QStringLiteral(ORMIK_CONSOLE_PATH), {QStringLiteral("--version")});
    QVERIFY(console.waitForFinished(5000));
    QCOMPARE(console.exitCode(), 0);
    const QString out = QString::fromUtf8(console.readAllStandardOutput());
    QVERIFY2(QRegularExpression(QStringLiteral("^ormik-console \\d+\\.\\d+\\.\\d+\n$"))
                 .match(out)
                 .hasMatch(),
             qPrintable(out));
    QCOMPARE(ormik::ParseCommandLine({"--version=1"}).outcome, CommandLineResult::Outcome::Error);
  }

  void theExecutableRunsOnTheFilesPortUnlessTheCommandLineNamesOne_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("opened");  // the device it tries first
    QTest::newRow("from the file") << QStringList{} << "ttyFromFile";
    QTest::newRow("from the command line") << QStringList{"--port"} << "ttyFromArgs";
  }
  void theExecutableRunsOnTheFilesPortUnlessTheCommandLineNamesOne() {
    QFETCH(QStringList, args);
    QFETCH(QString, opened);
    const QString userFile = config_.filePath(QStringLiteral("home/ormik/ormik-console.conf"));
    QVERIFY(QDir().mkpath(QFileInfo(userFile).absolutePath()));
    {
      QFile file(userFile);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("port=" + config_.filePath("ttyFromFile").toUtf8() + "\nframe-gap=200\n");
    }
    if (!args.isEmpty()) args << config_.filePath(QStringLiteral("ttyFromArgs"));
    QProcess console;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("ormik.serial.trace.debug=true"));
    console.setProcessEnvironment(env);
    console.start(QStringLiteral(ORMIK_CONSOLE_PATH), args);
    QVERIFY(console.waitForStarted(5000));
    QByteArray err;
    const QByteArray failedOpen = "open " + config_.filePath(opened).toUtf8() + " failed";
    QTRY_VERIFY_WITH_TIMEOUT((err += console.readAllStandardError()).contains(failedOpen), 10000);
    console.kill();
    console.waitForFinished(5000);
    QVERIFY2(err.contains(userFile.toUtf8() + ": frame-gap takes 1 to 80 ms, not '200', ignored"),
             err.constData());
    QFile::remove(userFile);
  }

  void panelZeroSaysWhyTheDeviceCannotBeUsed() {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("ttyUSB7"));
    ormik::ConsoleProgram program({missing.toStdString(), 25});
    program.Show();
    QTRY_VERIFY(StatusTexts(program.window())
                    .contains(QStringLiteral("Порт %1: нет устройства").arg(missing)));
  }

  void closingTheWindowEndsTheProgramAtOnce() {
    ormik::e2e::ScriptedPeer peer;  // answers nothing: the first request stays outstanding
    QString error;
    if (!peer.Plug(&error)) QSKIP(qPrintable("no pseudo-terminal here: " + error));
    ormik::ConsoleProgram program({peer.DeviceName().toStdString(), 25});
    program.Show();
    QTRY_COMPARE(peer.requests.size(), std::size_t{1});
    QVERIFY(StatusTexts(program.window()).contains(QStringLiteral("Порт ") + peer.DeviceName()));
    QCOMPARE(program.console().WaitAnswer, std::uint8_t{1});

    QElapsedTimer sinceClose;
    QTimer::singleShot(50, &program.window(), [&] {
      sinceClose.start();
      program.window().close();
    });
    QTimer watchdog;  // fails the test rather than hanging it
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    watchdog.start(3000);
    QCOMPARE(qApp->exec(), 0);
    QVERIFY2(sinceClose.elapsed() < 100, qPrintable(QString::number(sinceClose.elapsed())));
    QVERIFY(!program.link().IsOpen());
  }
};

QTEST_MAIN(TstProgramEntry)
#include "tst_programentry.moc"

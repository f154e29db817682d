// The settings files under the command line: which file wins, what the command line
// overrides, what a bad key does, and what saving the port writes.
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include "CommandLine.h"
#include "SettingsFiles.h"
#include "SettingsUnderRoles.h"

using ormik::CommandLineResult;

namespace {

std::vector<std::string> ToArgs(const QStringList& list) {
  std::vector<std::string> args;
  for (const QString& a : list) args.push_back(a.toStdString());
  return args;
}

// A failed QVERIFY here returns from this helper only: the test is marked failed, but the caller
// runs on. The file is flushed and closed when the QFile goes out of scope, so the text is on disk
// once the call returns.
void WriteFile(const QString& path, const QByteArray& text) {
  QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(text);
}

// "file|key|value|system" for each entry, the test's folder left out of the file's name.
QStringList Described(const std::vector<ormik::SettingEntry>& entries, const QString& dir) {
  QStringList said;
  for (const ormik::SettingEntry& e : entries) {
    // With dir "/tmp/x", the system entry port=COM3 from "/tmp/x/sys1/a.conf" becomes
    // "sys1/a.conf|port|COM3|system".
    said << QString::fromStdString(e.file).remove(dir + '/') + '|' +
                QString::fromStdString(e.key + '|' + e.value) + (e.systemWide ? "|system" : "|own");
  }
  return said;
}

// A file that can't be opened gives an empty array, so a missing file and an empty one look the
// same to the caller.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TstSettings : public QObject {
  Q_OBJECT

 private:
  // One folder serves the whole run, so what a test leaves in it is there for the next one unless
  // init() or the test removes it.
  QTemporaryDir dir_;

  QString userFile() const { return dir_.filePath("home/ormik/ormik-console.conf"); }
  QString firstSystemFile() const { return dir_.filePath("sys1/ormik/ormik-console.conf"); }
  QString secondSystemFile() const { return dir_.filePath("sys2/ormik/ormik-console.conf"); }

 private slots:
  // QtTest calls this before each test function and before each data row, so every row starts
  // without the three files.
  void init() {
    QVERIFY(dir_.isValid());
    // Never the real ~/.config or /etc/xdg.
    qputenv("XDG_CONFIG_HOME", dir_.filePath("home").toLocal8Bit());
    // The list is colon-separated with the most important folder first, so sys1 outranks sys2.
    qputenv("XDG_CONFIG_DIRS", (dir_.filePath("sys1") + ':' + dir_.filePath("sys2")).toLocal8Bit());
    // The result is ignored because a file that was never written can't be removed. The folders
    // themselves stay.
    for (const QString& f : {userFile(), firstSystemFile(), secondSystemFile()}) QFile::remove(f);
  }

  void filesAreFoundInXdgOrder() {
    QCOMPARE(ormik::UserSettingsPath(), userFile());
    // Lowest precedence comes first, the reverse of XDG_CONFIG_DIRS, with the user's file last.
    QCOMPARE(ormik::SettingsPathsByPrecedence(),
             (QStringList{secondSystemFile(), firstSystemFile(), userFile()}));
  }

  void filesThenCommandLine_data() {
    QTest::addColumn<QByteArray>("secondSystem");
    QTest::addColumn<QByteArray>("firstSystem");
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("gap");
    QTest::addColumn<QStringList>("warnings");  // what each warning must contain, in order
    const QString def = QString::fromStdString(ormik::DefaultPortName());
    // A null array means that the file is not written at all. An empty but non-null one would make
    // an empty file.
    const QByteArray none;
    QTest::newRow("no files") << none << none << none << QStringList{} << true << def << 25
                              << QStringList{};
    QTest::newRow("user file") << none << none << QByteArray("port=/dev/ttyUSB0\nframe-gap=40\n")
                               << QStringList{} << true << "/dev/ttyUSB0" << 40 << QStringList{};
    // Only the port is given as an argument, so the gap of 40 must still come from the file.
    QTest::newRow("command line over the file")
        << none << none << QByteArray("port=/dev/ttyUSB0\nframe-gap=40\n")
        << QStringList{"--port", "/dev/ttyUSB1"} << true << "/dev/ttyUSB1" << 40 << QStringList{};
    QTest::newRow("command line --key=value over the file")
        << none << none << QByteArray("frame-gap=40\n") << QStringList{"--frame-gap=30"} << true
        << def << 30 << QStringList{};
    // The user's file has no frame-gap, so the system's 30 stays while its port gives way to the
    // user's.
    QTest::newRow("user over system, key by key")
        << none << QByteArray("port=/dev/ttyS1\nframe-gap=30\n")
        << QByteArray("port=/dev/ttyUSB0\n") << QStringList{} << true << "/dev/ttyUSB0" << 30
        << QStringList{};
    // sys1 gives the port and sys2 the gap: a folder that ranks higher hides just the keys that it
    // sets itself.
    QTest::newRow("first system folder over the second")
        << QByteArray("port=/dev/ttyS2\nframe-gap=50\n") << QByteArray("port=/dev/ttyS1\n") << none
        << QStringList{} << true << "/dev/ttyS1" << 50 << QStringList{};
    // QSettings drops the name of the General section, so this key reads as plain "port". Other
    // sections stay in the key, as the "serial/port" row shows.
    QTest::newRow("[General] section") << none << none << QByteArray("[General]\nport=COM3\n")
                                       << QStringList{} << true << "COM3" << 25 << QStringList{};
    QTest::newRow("bad value: ignored with the file and key named")
        << none << none << QByteArray("port=/dev/ttyUSB0\nframe-gap=200\n") << QStringList{} << true
        << "/dev/ttyUSB0" << 25
        << QStringList{"home/ormik/ormik-console.conf: frame-gap принимает от 1 до 80"};
    // The user's entry wins its key before the value is checked. "x" is then rejected, and the gap
    // becomes the default 25, not the system's 30.
    QTest::newRow("bad user value does not fall back to the system's")
        << none << QByteArray("frame-gap=30\n") << QByteArray("frame-gap=x\n") << QStringList{}
        << true << def << 25
        << QStringList{"frame-gap принимает от 1 до 80 мс, а не «x»; ключ пропущен"};
    QTest::newRow("empty port in the file")
        << none << none << QByteArray("port=\n") << QStringList{} << true << def << 25
        << QStringList{"port требует имя устройства"};
    QTest::newRow("unknown key") << none << QByteArray("speed=9600\n") << none << QStringList{}
                                 << true << def << 25
                                 << QStringList{
                                        "sys1/ormik/ormik-console.conf: неизвестный ключ «speed»"};
    QTest::newRow("key in another section")
        << none << none << QByteArray("[serial]\nport=/dev/ttyUSB0\n") << QStringList{} << true
        << def << 25 << QStringList{"неизвестный ключ «serial/port»"};
    QTest::newRow("help is no setting")
        << none << none << QByteArray("help=true\n") << QStringList{} << true << def << 25
        << QStringList{"неизвестный ключ «help»"};
    // The file's 0 lies outside 1 to 80 and still earns its warning, although the argument 35
    // decides the gap in the end.
    QTest::newRow("bad file value mended on the command line")
        << none << none << QByteArray("frame-gap=0\n") << QStringList{"--frame-gap", "35"} << true
        << def << 35 << QStringList{"frame-gap принимает от 1 до 80"};
    // A bad value in a file is only a warning, but a bad argument stops the run. The gap keeps the
    // file's 40, and the error goes to the message, not to the warnings.
    QTest::newRow("bad argument stays an error over a good file")
        << none << none << QByteArray("frame-gap=40\n") << QStringList{"--frame-gap", "0"} << false
        << def << 40 << QStringList{};
  }
  void filesThenCommandLine() {
    QFETCH(QByteArray, secondSystem);
    QFETCH(QByteArray, firstSystem);
    QFETCH(QByteArray, user);
    QFETCH(QStringList, args);
    QFETCH(bool, runs);
    QFETCH(QString, port);
    QFETCH(int, gap);
    QFETCH(QStringList, warnings);
    const std::pair<QString, QByteArray> files[] = {
        {secondSystemFile(), secondSystem}, {firstSystemFile(), firstSystem}, {userFile(), user}};
    for (const auto& [path, text] : files) {
      if (!text.isNull()) WriteFile(path, text);
    }

    std::vector<std::string> problems;
    const auto settings = ormik::ReadSettingsFiles(&problems);
    // This list is for files that could not be read. Bad keys and values in a readable file are
    // reported later, in the warnings of ParseCommandLine.
    QVERIFY(problems.empty());
    const CommandLineResult r = ormik::ParseCommandLine(ToArgs(args), settings);
    QCOMPARE(r.outcome == CommandLineResult::Outcome::Run, runs);
    // The message must be empty exactly when the program is to run, so both checks use the same
    // flag.
    QCOMPARE(r.message.empty(), runs);
    QCOMPARE(QString::fromStdString(r.options.port), port);
    QCOMPARE(r.options.frameGapMs, gap);
    // The counts must match before the loop, which indexes the expected list by the position of
    // the actual warning.
    QCOMPARE(int(r.warnings.size()), int(warnings.size()));
    for (std::size_t i = 0; i < r.warnings.size(); ++i) {
      const QString got = QString::fromStdString(r.warnings[i]);
      QVERIFY2(got.contains(warnings[int(i)]), qPrintable(got));
    }
  }

  void anUnreadableFileIsReportedAndSkipped() {
    WriteFile(firstSystemFile(), "port=/dev/ttyS1\n");
    WriteFile(userFile(), "port=/dev/ttyUSB0\n");
    // Without the read bit the file exists but can't be opened by its owner. init() can still
    // delete it, since that depends on the folder's permissions.
    QVERIFY(QFile::setPermissions(userFile(), QFileDevice::WriteOwner));
    // Root reads files whatever their mode, so the case can't be set up there.
    if (QFileInfo(userFile()).isReadable()) QSKIP("running as root: the file stays readable");
    std::vector<std::string> problems;
    const auto settings = ormik::ReadSettingsFiles(&problems);
    QCOMPARE(problems.size(), std::size_t{1});
    QVERIFY(QString::fromStdString(problems[0]).startsWith(userFile()));
    // Unlike a bad value, an unreadable user file hides nothing: the system's port takes effect.
    QCOMPARE(ormik::ParseCommandLine({}, settings).options.port, std::string("/dev/ttyS1"));
  }

  // Each key says whether a system-wide file gave it.
  void entriesTellTheirFile() {
    WriteFile(firstSystemFile(), "frame-gap=30\nport=/dev/ttyS1\n");
    WriteFile(userFile(), "port=/dev/ttyUSB0\n");
    // The system's port is missing from the expected list because the user's file overrides it:
    // one entry is left for each key, marked with the file that won.
    QCOMPARE(Described(ormik::ReadSettingsFiles(nullptr), dir_.path()),
             (QStringList{"sys1/ormik/ormik-console.conf|frame-gap|30|system",
                          "home/ormik/ormik-console.conf|port|/dev/ttyUSB0|own"}));
  }

  // Where roles keep the setup from the person: the system's file at the place given, not
  // XDG_CONFIG_DIRS, and only while root alone may have written it and its folder; the
  // user's own keys come marked as theirs, for the command line to leave out and name.
  void underRolesTheSystemsFileAlone() {
    const QString system = dir_.filePath("etc/xdg/ormik/ormik-console.conf");
    const QString folder = QFileInfo(system).absolutePath();
    // Writes good content and resets both modes, so each case below starts from an acceptable file
    // and folder and spoils one thing. The explicit chmod keeps the umask from mattering.
    const auto place = [&](mode_t mode) {
      // The quotes keep the value whole: QSettings would otherwise split it at the comma into a
      // list.
      WriteFile(system, "port=/dev/ttyUSB0\nmqtt=\"mqtt://a, b\"\n");
      QCOMPARE(::chmod(QFile::encodeName(system).constData(), mode), 0);
      QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    };
    // A length of its own: QSettings takes a file it read before as unchanged while its size
    // and time are, and the test before wrote one within the same millisecond.
    WriteFile(userFile(), "port=/dev/ttyUSB19\n");
    // A decoy in XDG_CONFIG_DIRS: its frame-gap appears in none of the expected lists below.
    WriteFile(firstSystemFile(), "frame-gap=40\n");
    const QString own = "home/ormik/ormik-console.conf|port|/dev/ttyUSB19|own";
    std::vector<std::string> problems;
    place(0644);
    auto entries = ormik::ReadSettingsUnderRoles(system.toStdString(), &problems);
    // Without root the file just written belongs to the current user, so it must be refused for
    // its owner even with mode 0644. The user's own entry still comes through.
    if (::geteuid() != 0) {
      QCOMPARE(Described(entries, dir_.path()), QStringList{own});
      QCOMPARE(problems.size(), std::size_t{1});
      QVERIFY2(QString::fromStdString(problems[0])
                   .startsWith(system + " не принят: файл "
                                        "принадлежит не root"),
               problems[0].c_str());
      QSKIP("root's own file and its modes: needs root (CI runs as root)");
    }
    QVERIFY(problems.empty());
    // Here port appears twice, once for each file, as the user's entry is marked and not merged
    // away.
    QCOMPARE(Described(entries, dir_.path()),
             (QStringList{own, "etc/xdg/ormik/ormik-console.conf|mqtt|mqtt://a, b|system",
                          "etc/xdg/ormik/ormik-console.conf|port|/dev/ttyUSB0|system"}));

    // 0664 lets the group write and 0646 lets others write; either is enough for a refusal.
    const struct {
      mode_t mode;
      const char* why;
    } refused[] = {{0664, "файл может изменить не только root (права 0664)"},
                   {0646, "(права 0646)"}};
    for (const auto& r : refused) {
      // Emptied before each call, so that the count of one below belongs to this mode alone.
      problems.clear();
      place(r.mode);
      entries = ormik::ReadSettingsUnderRoles(system.toStdString(), &problems);
      QCOMPARE(Described(entries, dir_.path()), QStringList{own});
      QCOMPARE(problems.size(), std::size_t{1});
      QVERIFY2(QString::fromStdString(problems[0]).contains(r.why), problems[0].c_str());
      QVERIFY(QString::fromStdString(problems[0]).endsWith("весы работают по умолчаниям"));
    }
    place(0644);
    // The file is good again, but with 0775 the group could replace it through the folder, so it
    // must be refused all the same.
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0775), 0);
    problems.clear();
    QCOMPARE(Described(ormik::ReadSettingsUnderRoles(system.toStdString(), &problems), dir_.path()),
             QStringList{own});
    QVERIFY(QString::fromStdString(problems.at(0)).contains("его папка может изменить"));
    // A symbolic link to root's own good file is not followed.
    place(0644);
    QVERIFY(QFile::rename(system, folder + "/real.conf"));
    QVERIFY(QFile::link(folder + "/real.conf", system));
    problems.clear();
    QCOMPARE(Described(ormik::ReadSettingsUnderRoles(system.toStdString(), &problems), dir_.path()),
             QStringList{own});
    QVERIFY(QString::fromStdString(problems.at(0)).contains("не обычный файл"));
    // No file: the defaults, nothing to say.
    QVERIFY(QFile::remove(system));
    // The removal above took the link and left real.conf, which must not be picked up under its
    // other name.
    problems.clear();
    QCOMPARE(Described(ormik::ReadSettingsUnderRoles(system.toStdString(), &problems), dir_.path()),
             QStringList{own});
    QVERIFY(problems.empty());
  }

  void savingThePortWritesOnlyThatKeyToTheUserFile() {
    const QByteArray system = "port=/dev/ttyS1\nframe-gap=30\n";
    WriteFile(firstSystemFile(), system);
    WriteFile(userFile(), "frame-gap=40\n");
    QString error;
    QVERIFY2(ormik::SaveUserSetting("port", "/dev/serial/by-id/usb-FTDI_A1-if00-port0", &error),
             qPrintable(error));

    // A fresh QSettings on the user's file shows what was stored there, without the system's keys
    // mixed in.
    QSettings user(userFile(), QSettings::IniFormat);
    QCOMPARE(user.allKeys(), (QStringList{"frame-gap", "port"}));
    QCOMPARE(user.value("port").toString(), "/dev/serial/by-id/usb-FTDI_A1-if00-port0");
    // The gap that was there before must survive the save, neither dropped nor replaced by the
    // system's 30.
    QCOMPARE(user.value("frame-gap").toString(), "40");
    QCOMPARE(ReadFile(firstSystemFile()), system);
    // Read back as the next start reads it.
    const auto r = ormik::ParseCommandLine({}, ormik::ReadSettingsFiles(nullptr));
    QCOMPARE(r.options.port, std::string("/dev/serial/by-id/usb-FTDI_A1-if00-port0"));
    QCOMPARE(r.options.frameGapMs, 40);
  }

  void savingMakesTheUserFileAndItsFolder() {
    // Removes the whole configuration folder, since init() deletes files but leaves folders that
    // earlier tests made.
    QDir(dir_.filePath("home")).removeRecursively();
    QVERIFY(ormik::SaveUserSetting("port", "COM7"));
    QSettings user(userFile(), QSettings::IniFormat);
    QCOMPARE(user.allKeys(), QStringList{"port"});
    QCOMPARE(user.value("port").toString(), "COM7");
  }

  // With "home" locked the ormik folder can't be created; with "home/ormik" locked the folder
  // exists but no file can be made in it.
  void aFolderThatCannotBeWrittenFailsTheSave_data() {
    QTest::addColumn<QString>("locked");
    QTest::newRow("config folder") << "home";
    QTest::newRow("ormik folder") << "home/ormik";
  }
  void aFolderThatCannotBeWrittenFailsTheSave() {
    QFETCH(QString, locked);
    QDir(dir_.filePath("home")).removeRecursively();
    QVERIFY(QDir().mkpath(dir_.filePath(locked)));
    const QString folder = dir_.filePath(locked);
    const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Read and execute stay, so the folder can still be entered and listed but nothing can be
    // created in it.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    if (QFileInfo(folder).isWritable()) {
      QFile::setPermissions(folder, all);
      QSKIP("running as root: the folder stays writable");
    }
    QString error;
    const bool saved = ormik::SaveUserSetting("port", "COM7", &error);
    // Restored before the checks, because a failed QVERIFY returns at once and a locked folder
    // would hinder the next row's cleanup and the removal of the temporary folder.
    QFile::setPermissions(folder, all);
    QVERIFY(!saved);
    // The path of "home" is the start of both locked paths, so one check fits either row.
    QVERIFY2(error.contains(dir_.filePath("home")), qPrintable(error));
  }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstSettings)
#include "tst_settings.moc"

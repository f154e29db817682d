// The program's start where roles are set up, as a process of its own: the program built
// for the tests (ConsoleAtTestSite), which differs from ormik-console only in where it finds
// the roles file and the system-wide settings and in who runs it. An option of the setup
// refuses the start and starts nothing; the user's own file and XDG_CONFIG_DIRS set nothing
// of the scale; the system's file does. And the box a refused start shows.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include "ConsoleProcess.h"
#include "StartRefusal.h"

using ormik::test::ConsoleProcess;

namespace {

void WriteFile(const QString& path, const QByteArray& text, mode_t mode = 0644) {
  QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text);
  file.close();
  QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
  QCOMPARE(::chmod(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), 0755), 0);
}

bool AsRoot() {
  return ::geteuid() == 0;
}

}  // namespace

class TstSetupProgram : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

  // The console as `user` ("UID:GROUPS") would start it, with the test's roles file (root's
  // when the test runs as root, else refused: Оператор only) and the test's system-wide file.
  void Prepare(ConsoleProcess& console, const QString& user) {
    console.Env("ORMIK_TEST_ROLES_FILE", path("etc/roles.conf"))
        .Env("ORMIK_TEST_SYSTEM_SETTINGS", path("sys/ormik-console.conf"))
        .Env("ORMIK_TEST_USER", user)
        .Env("HOME", path("home"))
        .Env("XDG_CONFIG_HOME", path("home/.config"))
        .Env("XDG_CONFIG_DIRS", path("xdg"))
        .Env("XDG_DATA_HOME", path("home/.local/share"))
        .Env("QT_LOGGING_RULES", "ormik.serial.trace.debug=true")
        .KeepErrors();
  }

  QStringList JournalsIn(const char* folder) const {
    return QDir(path(folder)).entryList({"*.sqlite"}, QDir::Files);
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    WriteFile(path("etc/roles.conf"), "# masters = ormik-masters\n# admins = ormik-admins\n");
  }
  void init() {
    for (const char* folder : {"home", "sys", "xdg", "journals"})
      QDir(path(folder)).removeRecursively();
  }

  // Without the role, the port and the journal on the command line stop the start before
  // anything is opened or written: no journal anywhere. With it, the same line starts.
  void anOptionOfTheSetupRefusesTheStart_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("starts");
    QTest::newRow("operator") << "1000:users,dialout" << false;
    QTest::newRow("master") << "1000:users,ormik-masters" << false;
    QTest::newRow("admin") << "1000:ormik-admins" << true;
  }
  void anOptionOfTheSetupRefusesTheStart() {
    QFETCH(QString, user);
    QFETCH(bool, starts);
    if (starts && !AsRoot()) QSKIP("a roles file taken is root's: needs root (CI runs as root)");
    ConsoleProcess console;
    Prepare(console, user);
    const QStringList args{"--port", path("ttyFromArgs"), "--journal",
                           path("journals/chosen.sqlite")};
    if (!starts) {
      QVERIFY(console.Run(args, 10000));
      const QString err = QString::fromUtf8(console.Output());
      QCOMPARE(console.exitCode(), 2);
      QVERIFY2(err.startsWith("ormik-console: Нужна роль «Администратор»: настройку весов "
                              "(--port, --journal) меняет только Администратор"),
               qPrintable(err));
      QCOMPARE(err.split('\n', Qt::SkipEmptyParts).size(), 2);
      QVERIFY(err.endsWith("\nПодробнее: ormik-console --help\n"));
      QVERIFY2(!err.contains("ttyFromArgs failed"), qPrintable(err));
      QCOMPARE(JournalsIn("journals"), QStringList{});
      QCOMPARE(JournalsIn("home/.local/share/ormik-console"), QStringList{});
      return;
    }
    QVERIFY(console.Start(args));
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += console.Output()).contains("ttyFromArgs failed"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(JournalsIn("journals"), QStringList{"chosen.sqlite"}, 10000);
    QVERIFY(console.Terminate());
  }

  // An operator's console runs on the system's file alone: not on their own file, nor on a
  // settings folder of their choosing in XDG_CONFIG_DIRS; the own file's keys are named as
  // left out.
  void anOperatorRunsOnTheSystemsSetupAlone() {
    if (!AsRoot()) QSKIP("a system-wide file taken is root's: needs root (CI runs as root)");
    WriteFile(path("sys/ormik-console.conf"),
              "port=" + path("ttyFromSystem").toUtf8() +
                  "\njournal=" + path("journals/plant.sqlite").toUtf8() + "\n");
    WriteFile(path("home/.config/ormik/ormik-console.conf"),
              "port=" + path("ttyFromUser").toUtf8() +
                  "\njournal=" + path("journals/own.sqlite").toUtf8() + "\nsealer=/tmp/nothing\n",
              0600);
    WriteFile(path("xdg/ormik/ormik-console.conf"),
              "port=" + path("ttyFromXdg").toUtf8() +
                  "\njournal=" + path("journals/xdg.sqlite").toUtf8() + "\n");
    ConsoleProcess console;
    Prepare(console, "1000:users");
    QVERIFY(console.Start({}));
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += console.Output()).contains("ttyFromSystem failed"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(JournalsIn("journals"), QStringList{"plant.sqlite"}, 10000);
    QVERIFY(console.Terminate());
    err += console.Output();
    const QString said = QString::fromUtf8(err);
    QVERIFY2(!said.contains("ttyFromUser") && !said.contains("ttyFromXdg"), qPrintable(said));
    QVERIFY2(said.contains(path("home/.config/ormik/ormik-console.conf") +
                           ": Нужна роль «Администратор»: ключи journal, port, sealer пропущены"),
             qPrintable(said));
    QCOMPARE(JournalsIn("journals"), QStringList{"plant.sqlite"});
  }

  // Started from a desktop entry (a display, no terminal) the person reads only the screen.
  void onlyTheScreenIsRead_data() {
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<bool>("display");
    QTest::addColumn<bool>("screenOnly");
    QTest::newRow("desktop entry") << false << QByteArray() << true << true;
    QTest::newRow("desktop entry, xcb") << false << QByteArray("xcb") << true << true;
    QTest::newRow("terminal") << true << QByteArray() << true << false;
    QTest::newRow("no display") << false << QByteArray() << false << false;
    QTest::newRow("offscreen") << false << QByteArray("offscreen") << true << false;
    QTest::newRow("minimal") << false << QByteArray("minimal") << true << false;
  }
  void onlyTheScreenIsRead() {
    QFETCH(bool, terminal);
    QFETCH(QByteArray, platform);
    QFETCH(bool, display);
    QFETCH(bool, screenOnly);
    QCOMPARE(ormik::OnlyTheScreenIsRead(terminal, platform, display), screenOnly);
  }

  // The box says that the console did not start and why, in Russian, and closes with OK.
  void theBoxOfARefusedStart() {
    QString text;
    QString informative;
    QString button;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      look.stop();
      text = box->text();
      informative = box->informativeText();
      QCOMPARE(box->icon(), QMessageBox::Critical);
      button = box->button(QMessageBox::Ok)->text();
      box->button(QMessageBox::Ok)->click();
    });
    look.start(10);
    ormik::ShowStartRefusal(
        "Нужна роль «Администратор»: настройку весов (--port) меняет только "
        "Администратор");
    QCOMPARE(text, QStringLiteral("Консоль не запущена: Нужна роль «Администратор»: настройку "
                                  "весов (--port) меняет только Администратор"));
    QCOMPARE(informative, QStringLiteral("Подробнее: ormik-console --help"));
    QVERIFY(!button.isEmpty());
  }
};

QTEST_MAIN(TstSetupProgram)
#include "tst_setupprogram.moc"

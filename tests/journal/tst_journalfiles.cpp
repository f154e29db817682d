// Where the journal's files may be and who may read them: one scale's journal written by
// every operator's console in turn, never world-readable; a symbolic link or a folder
// anyone may write refused; a file that is not a journal never moved or written.
#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <memory>

#include "JournalFileKind.h"
#include "JournalFileMode.h"
#include "JournalPath.h"
#include "JournalPathSafety.h"
#include "JournalStateText.h"
#include "JournalStore.h"

using namespace ormik;

namespace {

JournalRecord Record(const std::string& user) {
  JournalRecord r;
  r.at = {1765774805100, 10800};
  r.kind = "program_start";
  r.fields = {{"user", user}};
  return r;
}

unsigned ModeOf(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Names(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The child's part in the two-operator test: under another uid, open the journal, append
// one record naming `user`, close. Prints "ok SEQ" or "fault TEXT".
int AppendAsOperator(const char* path, const char* user) {
  int argc = 1;
  char name[] = "operator";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  ::umask(077);  // the most closed a session may have: the journal must still be shared
  JournalStore store(QString::fromLocal8Bit(path), QStringLiteral("operator"));
  const JournalOpened opened = store.Open();
  if (!opened.ok) {
    std::printf("fault %s\n",
                JournalStateText(JournalState::CannotOpen, opened.fault, store.path(), 1)
                    .toLocal8Bit()
                    .constData());
    return 1;
  }
  std::vector<JournalRecord> records{Record(user)};
  JournalFault fault;
  if (!store.Append(records, fault)) {
    std::printf("fault %s\n", fault.detail.toLocal8Bit().constData());
    return 1;
  }
  std::printf("ok %lld\n", static_cast<long long>(records[0].seq));
  return 0;
}

}  // namespace

class TstJournalFiles : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir_;

  QString Path(const QString& name = QStringLiteral("journal.sqlite")) const {
    return dir_->filePath(name);
  }

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }
  void cleanup() { dir_.reset(); }

  // --journal link.sqlite pointing at someone's report: refused, the report untouched,
  // nothing made beside either.
  void aSymbolicLinkIsRefusedAndItsTargetUntouched_data() {
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("link to a report") << true;
    QTest::newRow("dangling link") << false;
  }
  void aSymbolicLinkIsRefusedAndItsTargetUntouched() {
    QFETCH(bool, targetExists);
    QVERIFY(QDir().mkpath(Path("victim")));
    const QString victim = Path("victim/report.txt");
    const QByteArray report("Отчёт смены: 950 кг\n");
    if (targetExists) {
      QFile file(victim);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(report);
    }
    const QStringList victimsBefore = Names(Path("victim"));
    const QString link = Path("link.sqlite");
    QVERIFY(QFile::link(victim, link));

    JournalStore store(link);
    const JournalOpened opened = store.Open();
    QVERIFY(!opened.ok);
    QCOMPARE(opened.fault.problem, JournalProblem::Refused);
    QVERIFY2(opened.fault.detail.contains(QStringLiteral("символическая ссылка")),
             qPrintable(opened.fault.detail));
    QVERIFY(opened.setAsidePath.isEmpty());
    QCOMPARE(Names(Path("victim")), victimsBefore);
    if (targetExists) QCOMPARE(Contents(victim), report);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(Names(dir_->path()), QStringList{"link.sqlite"});
    // The operator reads it in the status.
    const QString status = JournalStateText(JournalState::CannotOpen, opened.fault, link, 2);
    QVERIFY2(status.contains(QStringLiteral("символическая ссылка")), qPrintable(status));
  }

  // A folder anyone may write lets anyone put a link there between the check and the
  // open: refused unless the sticky bit keeps others' hands off each other's files.
  void aFolderAnyoneMayWriteIsRefusedWithoutTheStickyBit_data() {
    QTest::addColumn<unsigned>("folderMode");
    QTest::addColumn<bool>("refused");
    QTest::newRow("0777, not sticky") << 0777u << true;
    QTest::newRow("0773, not sticky") << 0773u << true;
    QTest::newRow("1777, sticky, as /tmp") << 01777u << false;
    QTest::newRow("0755") << 0755u << false;
    QTest::newRow("2770, the operators' group") << 02770u << false;
  }
  void aFolderAnyoneMayWriteIsRefusedWithoutTheStickyBit() {
    QFETCH(unsigned, folderMode);
    QFETCH(bool, refused);
    const QString folder = Path("shared");
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), folderMode), 0);
    const QString path = folder + QStringLiteral("/journal.sqlite");
    QCOMPARE(UnsafeJournalPathReason(path).isEmpty(), !refused);
    JournalStore store(path);
    const JournalOpened opened = store.Open();
    QCOMPARE(opened.ok, !refused);
    if (refused) {
      QCOMPARE(opened.fault.problem, JournalProblem::Refused);
      QVERIFY2(opened.fault.detail.contains(QStringLiteral("может писать любой пользователь")),
               qPrintable(opened.fault.detail));
      QVERIFY(Names(folder).isEmpty());  // nothing made there
    }
    store.Close();
  }

  // Only a database is moved aside as damaged; anything else at the path is someone's file.
  void aFileThatIsNoJournalIsRefusedNotRenamed_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("a text") << QByteArray("Отчёт смены\n").repeated(300);
    QTest::newRow("one byte") << QByteArray("x");
    QTest::newRow("almost the header") << QByteArray("SQLite format 3").append('\n');
  }
  void aFileThatIsNoJournalIsRefusedNotRenamed() {
    QFETCH(QByteArray, contents);
    {
      QFile file(Path());
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(contents);
    }
    QCOMPARE(JournalFileKindAt(Path()), JournalFileKind::Other);
    JournalStore store(Path());
    const JournalOpened opened = store.Open();
    QVERIFY(!opened.ok);
    QCOMPARE(opened.fault.problem, JournalProblem::Refused);
    QVERIFY2(opened.fault.detail.contains(QStringLiteral("не журнал консоли")),
             qPrintable(opened.fault.detail));
    QVERIFY(opened.setAsidePath.isEmpty());
    QCOMPARE(Contents(Path()), contents);
    for (const QString& name : Names(dir_->path())) {
      QVERIFY2(!name.contains(QStringLiteral("damaged")), qPrintable(name));
      QVERIFY2(!name.endsWith(QStringLiteral("-wal")), qPrintable(name));
    }
  }

  // A healthy database of another program: neither migrated into nor moved.
  void anotherProgramsDatabaseIsLeftAlone() {
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
      db.setDatabaseName(Path());
      QVERIFY(db.open());
      QSqlQuery query(db);
      QVERIFY(query.exec("CREATE TABLE invoices(id INTEGER PRIMARY KEY, total REAL)"));
      QVERIFY(query.exec("INSERT INTO invoices(total) VALUES (950)"));
    }
    QSqlDatabase::removeDatabase("other");
    const QByteArray before = Contents(Path());
    QCOMPARE(JournalFileKindAt(Path()), JournalFileKind::Database);
    JournalStore store(Path());
    const JournalOpened opened = store.Open();
    QVERIFY(!opened.ok);
    QCOMPARE(opened.fault.problem, JournalProblem::Refused);
    QVERIFY(opened.setAsidePath.isEmpty());
    store.Close();
    QCOMPARE(Contents(Path()), before);
  }

  // A damaged database is still set aside (it is one), and an empty file begins a journal.
  void aDamagedDatabaseIsSetAsideAndAnEmptyFileBecomesAJournal() {
    {
      QFile file(Path());
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(QByteArray("SQLite format 3", 16) + QByteArray(4000, '\x5A'));
    }
    QCOMPARE(JournalFileKindAt(Path()), JournalFileKind::Database);
    {
      JournalStore store(Path());
      const JournalOpened opened = store.Open();
      QVERIFY2(opened.ok, qPrintable(opened.fault.detail));
      QVERIFY(opened.setAsidePath.startsWith(Path() + QStringLiteral(".damaged-")));
      QCOMPARE(ModeOf(opened.setAsidePath) & 0007, 0u);
    }
    QFile empty(Path("empty.sqlite"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QCOMPARE(JournalFileKindAt(Path("empty.sqlite")), JournalFileKind::Empty);
    JournalStore store(Path("empty.sqlite"));
    const JournalOpened opened = store.Open();
    QVERIFY2(opened.ok, qPrintable(opened.fault.detail));
    QVERIFY(opened.setAsidePath.isEmpty());
  }

  // The files a console makes are its user's alone, or the group's in a setgid folder,
  // whatever the session's umask; an older version's 0644 file is closed on the next open.
  void theJournalsFilesAreNeverWorldReadable_data() {
    QTest::addColumn<unsigned>("folderMode");
    QTest::addColumn<unsigned>("umaskValue");
    QTest::addColumn<unsigned>("fileMode");
    QTest::newRow("own folder, umask 022") << 0700u << 022u << 0600u;
    QTest::newRow("own folder, umask 000") << 0755u << 0u << 0600u;
    QTest::newRow("setgid folder, umask 022") << 02770u << 022u << 0660u;
    QTest::newRow("setgid folder, umask 077") << 02770u << 077u << 0660u;
  }
  void theJournalsFilesAreNeverWorldReadable() {
    QFETCH(unsigned, folderMode);
    QFETCH(unsigned, umaskValue);
    QFETCH(unsigned, fileMode);
    const QString folder = Path("scales");
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), folderMode), 0);
    QCOMPARE(JournalFileMode(folder), fileMode);
    const QString path = folder + QStringLiteral("/journal-ttyS0.sqlite");
    const mode_t previous = ::umask(umaskValue);
    {
      JournalStore store(path);
      const JournalOpened opened = store.Open();
      std::vector<JournalRecord> records{Record("ivanov")};
      JournalFault fault;
      const bool appended = opened.ok && store.Append(records, fault);
      ::umask(previous);
      QVERIFY2(appended, qPrintable(opened.fault.detail + fault.detail));
      for (const char* suffix : {"", "-wal", "-shm"}) {
        const QString file = path + QLatin1String(suffix);
        QVERIFY2(QFileInfo::exists(file), suffix);
        QCOMPARE(ModeOf(file), fileMode);
      }
    }
    // A file left 0644 by an older version is closed when a console opens it again.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    JournalStore again(path);
    QVERIFY(again.Open().ok);
    QCOMPARE(ModeOf(path), fileMode);
  }

  // Installed, a scale's journal is the machine's: /var/lib/ormik, the same for every
  // user; from the build tree, the user's as before.
  void theDefaultJournalIsTheMachinesWhenInstalled_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("installed");
    QTest::newRow("the build tree") << QString(ORMIK_TEST_BUILD_TREE "/app") << false;
    QTest::newRow("the build tree itself") << QString(ORMIK_TEST_BUILD_TREE) << false;
    QTest::newRow("the package's /usr/bin") << QString("/usr/bin") << true;
    QTest::newRow("cmake --install's /usr/local/bin") << QString("/usr/local/bin") << true;
    QTest::newRow("a folder named like the tree")
        << QString(ORMIK_TEST_BUILD_TREE "-other/app") << true;
  }
  void theDefaultJournalIsTheMachinesWhenInstalled() {
    QFETCH(QString, program);
    QFETCH(bool, installed);
    QCOMPARE(IsInstalledLocation(program, QStringLiteral(ORMIK_TEST_BUILD_TREE)), installed);
    // This test runs in the build tree: the user's folder.
    QVERIFY(!RunsInstalled());
    QCOMPARE(DefaultJournalPath("/dev/ttyUSB0"),
             QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                 .filePath("journal-ttyUSB0.sqlite"));
    QCOMPARE(MachineJournalFolder(), QStringLiteral("/var/lib/ormik"));
  }

  // Two operators, two uids, one scale: the second writes the journal the first began,
  // in a folder made as the package makes /var/lib/ormik; someone outside the group
  // cannot, and is told so.
  void twoOperatorsWriteOneScalesJournal() {
    if (::geteuid() != 0) QSKIP("needs root to run the operators under uids of their own");
    if (QStandardPaths::findExecutable("setpriv").isEmpty()) QSKIP("setpriv is not installed");
    constexpr unsigned kGroup = 47711;  // throwaway ids, in no passwd or group file
    constexpr unsigned kIvanov = 47712, kPetrov = 47713, kOutsider = 47714;
    // The operators must reach the folder through the temporary one.
    QCOMPARE(::chmod(QFile::encodeName(dir_->path()).constData(), 0711), 0);
    const QString folder = Path("ormik");
    QVERIFY(QDir().mkpath(folder));
    const QByteArray folderName = QFile::encodeName(folder);
    QCOMPARE(::chown(folderName.constData(), 0, kGroup), 0);
    QCOMPARE(::chmod(folderName.constData(), 02770), 0);
    const QString journal = folder + QStringLiteral("/journal-ttyS0.sqlite");

    auto runAs = [&](unsigned uid, bool inGroup, const char* user) {
      QProcess child;
      child.setProcessChannelMode(QProcess::MergedChannels);
      QStringList args{QStringLiteral("--reuid=%1").arg(uid),
                       QStringLiteral("--regid=%1").arg(uid)};
      args << (inGroup ? QStringLiteral("--groups=%1").arg(kGroup)
                       : QStringLiteral("--clear-groups"));
      args << QCoreApplication::applicationFilePath() << "--append-as-operator" << journal << user;
      child.start(QStringLiteral("setpriv"), args);
      child.waitForFinished(60000);
      return QString::fromLocal8Bit(child.readAll()).trimmed();
    };
    QCOMPARE(runAs(kIvanov, true, "ivanov"), QStringLiteral("ok 1"));
    for (const char* suffix : {"", "-wal", "-shm"}) {
      const QString file = journal + QLatin1String(suffix);
      if (!QFileInfo::exists(file)) continue;  // the last close may fold the log in
      struct stat st {};
      QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
      QCOMPARE(st.st_mode & 07777, 0660u);
      QCOMPARE(st.st_gid, kGroup);  // the folder's group, by setgid
      QCOMPARE(st.st_uid, kIvanov);
    }
    // The next shift: another account, same scale, same file.
    QCOMPARE(runAs(kPetrov, true, "petrov"), QStringLiteral("ok 2"));
    QCOMPARE(runAs(kIvanov, true, "ivanov"), QStringLiteral("ok 3"));
    // Outside the group: told at once that it cannot write, nothing changed.
    const QString outsider = runAs(kOutsider, false, "outsider");
    QVERIFY2(outsider.startsWith(QStringLiteral("fault ")), qPrintable(outsider));
    QVERIFY2(outsider.contains(QStringLiteral("нет прав")), qPrintable(outsider));

    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "check");
      db.setDatabaseName(journal);
      QVERIFY(db.open());
      QSqlQuery query(db);
      QVERIFY(query.exec("SELECT seq, json_extract(fields, '$.user') FROM records ORDER BY seq"));
      QStringList users;
      while (query.next()) users << query.value(1).toString();
      QCOMPARE(users, (QStringList{"ivanov", "petrov", "ivanov"}));
    }
    QSqlDatabase::removeDatabase("check");
  }
};

int main(int argc, char* argv[]) {
  if (argc == 4 && std::strcmp(argv[1], "--append-as-operator") == 0) {
    return AppendAsOperator(argv[2], argv[3]);
  }
  QCoreApplication app(argc, argv);
  TstJournalFiles test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_journalfiles.moc"

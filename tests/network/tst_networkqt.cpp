// The publisher's Qt parts that need no broker: the credentials file, the journal's file as
// the source of records and the keeper of the acknowledged seq, the command line.
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "CommandLine.h"
#include "CredentialsFile.h"
#include "JournalConnection.h"
#include "JournalEventSource.h"
#include "JournalStore.h"
#include "MqttUrl.h"
#include "PublisherJournalThread.h"
#ifdef ORMIK_CONSOLE_PATH
#include "ConsoleProcess.h"
#endif

using namespace ormik;

namespace {

JournalRecord Record(const char* kind, double netKg) {
  JournalRecord r;
  r.at = {1765774805100, 10800};
  r.kind = kind;
  r.fields = {{"net_kg", netKg}};
  return r;
}

// A journal at `path` holding `records`, its writer kept open as a running console's is;
// null when it could not be written.
std::unique_ptr<JournalStore> WrittenJournal(const QString& path,
                                             std::vector<JournalRecord> records) {
  auto store = std::make_unique<JournalStore>(path, QStringLiteral("writer-") + path);
  JournalFault fault;
  if (!store->Open().ok || !store->Append(records, fault)) return nullptr;
  return store;
}

// The journal's file as the publisher sees it, noting the threads its calls are made on.
class WatchedJournal : public PublisherJournal {
 public:
  WatchedJournal(const QString& path, const QString& consumer, std::vector<QThread*>& threads)
      : file_(path, consumer), threads_(threads) {
    threads_.push_back(QThread::currentThread());
  }
  ~WatchedJournal() override { threads_.push_back(QThread::currentThread()); }
  std::vector<StoredEvent> ReadAfter(std::int64_t afterSeq, std::size_t max) override {
    threads_.push_back(QThread::currentThread());
    return file_.ReadAfter(afterSeq, max);
  }
  std::string Stream() override { return file_.Stream(); }
  std::optional<std::int64_t> Load() override {
    threads_.push_back(QThread::currentThread());
    return file_.Load();
  }
  bool Save(std::int64_t ackedSeq) override {
    threads_.push_back(QThread::currentThread());
    return file_.Save(ackedSeq);
  }
  std::optional<std::int64_t> LastSeq() override { return file_.LastSeq(); }
  QString error() const override { return file_.error(); }

 private:
  JournalEventSource file_;
  std::vector<QThread*>& threads_;
};

// A file whose commit does not come back until the test lets it (a disk that stalls).
class StalledJournal : public PublisherJournal {
 public:
  explicit StalledJournal(QSemaphore& release) : release_(release) {}
  std::vector<StoredEvent> ReadAfter(std::int64_t, std::size_t) override { return {}; }
  std::string Stream() override { return "stalled"; }
  std::optional<std::int64_t> Load() override { return 0; }
  bool Save(std::int64_t) override {
    release_.acquire();
    return true;
  }
  std::optional<std::int64_t> LastSeq() override { return 0; }
  QString error() const override { return {}; }

 private:
  QSemaphore& release_;
};

}  // namespace

class TstNetworkQt : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

 private slots:
  void credentials_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("permissions");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    const int owner = int(QFile::ReadOwner | QFile::WriteOwner);
    QTest::newRow("owner only") << QByteArray("weigher\ns3cret\n") << owner << true << "";
    QTest::newRow("windows line ends, no last newline")
        << QByteArray("weigher\r\ns3cret") << owner << true << "";
    QTest::newRow("others may read")
        << QByteArray("weigher\ns3cret\n") << int(owner | QFile::ReadOther) << false
        << "доступен другим пользователям";
    QTest::newRow("group may read")
        << QByteArray("weigher\ns3cret\n") << int(owner | QFile::ReadGroup) << false
        << "доступен другим пользователям";
    QTest::newRow("no user") << QByteArray("\ns3cret\n") << owner << false << "нет имени";
  }
  void credentials() {
    QFETCH(QByteArray, content);
    QFETCH(int, permissions);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    const QString path = dir_.filePath(QStringLiteral("cred-%1").arg(QTest::currentDataTag()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QVERIFY(file.setPermissions(QFile::Permissions(permissions)));
    std::string why;
    const auto credentials = ReadCredentialsFile(path, why);
    QCOMPARE(credentials.has_value(), ok);
    if (ok) {
      QCOMPARE(credentials->user, std::string("weigher"));
      QCOMPARE(credentials->password, std::string("s3cret"));
    } else {
      QVERIFY2(QString::fromStdString(why).contains(error), why.c_str());
      QVERIFY(!QString::fromStdString(why).contains("s3cret"));
    }
  }

  void missingCredentialsFile() {
    std::string why;
    QVERIFY(!ReadCredentialsFile(dir_.filePath("none"), why));
    QVERIFY(QString::fromStdString(why).contains("нет файла"));
  }

  void journalFileAsSource() {
    const QString path = dir_.filePath("journal.sqlite");
    const auto store = WrittenJournal(
        path, {Record("batch", 4.0), Record("batch", 4.25), Record("dosing_stop", 8.25)});
    QVERIFY(store);

    JournalEventSource source(path, QStringLiteral("mqtt:scale1"));
    QCOMPARE(source.LastSeq(), std::optional<std::int64_t>(3));
    QCOMPARE(source.Load(), std::optional<std::int64_t>(0));  // nothing acknowledged yet
    const auto events = source.ReadAfter(1, 10);
    QCOMPARE(events.size(), std::size_t{2});
    QCOMPARE(events[0].seq, std::int64_t{2});
    QCOMPARE(events[0].kind, std::string("batch"));
    QCOMPARE(events[0].fieldsJson, std::string("{\"net_kg\":4.25}"));
    QCOMPARE(events[0].at.utcMs, std::int64_t{1765774805100});
    QCOMPARE(events[0].at.utcOffsetS, 10800);
    QCOMPARE(source.ReadAfter(0, 1).size(), std::size_t{1});
    QVERIFY(source.ReadAfter(3, 10).empty());

    // The acknowledged seq is kept, and read back by a later run.
    QVERIFY(source.Save(2));
    QVERIFY(source.Save(3));
    JournalEventSource later(path, QStringLiteral("mqtt:scale1"));
    QCOMPARE(later.Load(), std::optional<std::int64_t>(3));
    JournalEventSource other(path, QStringLiteral("mqtt:other"));
    QCOMPARE(other.Load(), std::optional<std::int64_t>(0));

    // While the writer holds the file, the update gives up at once instead of waiting.
    {
      QSqlDatabase db =
          QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hold"));
      db.setDatabaseName(path);
      QVERIFY(db.open());
      QSqlQuery hold(db);
      QVERIFY(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
      QElapsedTimer took;
      took.start();
      QVERIFY(!source.Save(4));
      QVERIFY(took.elapsed() < 1000);
      QCOMPARE(source.ReadAfter(2, 10).size(), std::size_t{1});  // reading goes on
      QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));
      db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("hold"));
    QVERIFY(source.Save(3));
    store->Close();
  }

  void unreadableJournalGivesNothing() {
    JournalEventSource source(dir_.filePath("no/such/journal.sqlite"), QStringLiteral("mqtt:x"));
    QVERIFY(source.ReadAfter(0, 10).empty());
    // A read error is not "nothing acknowledged": that would publish the history again.
    QVERIFY(!source.LastSeq().has_value());
    QVERIFY(!source.Load().has_value());
    QVERIFY(source.error().contains(QStringLiteral("журнал не найден")));
  }

  // The publisher's reads and commits run on the journal's own thread; the answers come back
  // on the caller's, the same as the file gives them directly.
  void publisherJournalRunsOffTheCallersThread() {
    const QString path = dir_.filePath("threaded.sqlite");
    const auto store = WrittenJournal(
        path, {Record("batch", 4.0), Record("batch", 4.25), Record("dosing_stop", 8.25)});
    QVERIFY(store);

    std::vector<QThread*> threads;
    std::vector<QThread*> answeredOn;
    std::optional<PublisherJournalThread::Beginning> beginning;
    std::vector<StoredEvent> events;
    std::optional<bool> saved;
    {
      PublisherJournalThread thread([&threads](const QString& p, const QString& consumer) {
        return std::make_unique<WatchedJournal>(p, consumer, threads);
      });
      thread.Open(path, QStringLiteral("mqtt:scale1"));
      thread.Begin([&](const PublisherJournalThread::Beginning& b) {
        beginning = b;
        answeredOn.push_back(QThread::currentThread());
      });
      thread.Read(1, 10, [&](std::vector<StoredEvent> e) {
        events = std::move(e);
        answeredOn.push_back(QThread::currentThread());
      });
      thread.Save(3, [&](bool ok) {
        saved = ok;
        answeredOn.push_back(QThread::currentThread());
      });
      QTRY_VERIFY(saved.has_value());
    }
    QVERIFY(beginning.has_value());
    QCOMPARE(beginning->acked, std::optional<std::int64_t>(0));
    QCOMPARE(beginning->lastSeq, std::optional<std::int64_t>(3));
    QCOMPARE(beginning->stream.size(), std::size_t{32});
    QCOMPARE(events.size(), std::size_t{2});
    QCOMPARE(events[0].seq, std::int64_t{2});
    QVERIFY(*saved);
    QCOMPARE(answeredOn, std::vector<QThread*>(3, QThread::currentThread()));
    // Opened, loaded, read, saved and closed: never on this thread, always on one other.
    QCOMPARE(threads.size(), std::size_t{5});
    for (QThread* used : threads) {
      QVERIFY(used != QThread::currentThread());
      QCOMPARE(used, threads.front());
    }
    QCOMPARE(JournalEventSource(path, QStringLiteral("mqtt:scale1")).Load(),
             std::optional<std::int64_t>(3));
    store->Close();
  }

  // A stalled commit holds only the journal's thread: this one's timers go on, and the
  // answer comes when the file does.
  void stalledFileHoldsNothingHere() {
    QSemaphore release;
    PublisherJournalThread thread([&release](const QString&, const QString&) {
      return std::make_unique<StalledJournal>(release);
    });
    thread.Open(QStringLiteral("stalled"), QStringLiteral("mqtt:x"));
    std::optional<bool> saved;
    thread.Save(5, [&saved](bool ok) { saved = ok; });
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(5);
    QTRY_VERIFY(ticks >= 10);
    QVERIFY(!saved.has_value());
    release.release();
    QTRY_COMPARE(saved, std::optional<bool>(true));
  }

  // After a port switch the answers about the old file are not taken for the new one's.
  void answersAboutAFileLeftBehindAreDropped() {
    const QString first = dir_.filePath("left-behind.sqlite");
    const auto store = WrittenJournal(first, {Record("batch", 4.0)});
    QVERIFY(store);
    PublisherJournalThread thread;
    thread.Open(first, QStringLiteral("mqtt:x"));
    bool oldAnswered = false;
    thread.Read(0, 10, [&oldAnswered](std::vector<StoredEvent>) { oldAnswered = true; });
    thread.Open(dir_.filePath("no/such/other.sqlite"), QStringLiteral("mqtt:x"));
    std::optional<PublisherJournalThread::Beginning> beginning;
    thread.Begin([&beginning](const PublisherJournalThread::Beginning& b) { beginning = b; });
    QTRY_VERIFY(beginning.has_value());  // answered after the old read, in order
    QVERIFY(!oldAnswered);
    QVERIFY(!beginning->acked.has_value());
    QVERIFY(beginning->error.contains(QStringLiteral("журнал не найден")));
    store->Close();
  }

  // The last acknowledged seq asked to be kept at the end is kept before the thread ends.
  void lastSaveIsKeptAtTheEnd() {
    const QString path = dir_.filePath("last-save.sqlite");
    const auto store = WrittenJournal(path, {Record("batch", 4.0), Record("batch", 4.5)});
    QVERIFY(store);
    {
      PublisherJournalThread thread;
      thread.Open(path, QStringLiteral("mqtt:end"));
      thread.Save(2, [](bool) {});
    }
    QCOMPARE(JournalEventSource(path, QStringLiteral("mqtt:end")).Load(),
             std::optional<std::int64_t>(2));
    store->Close();
  }

  void noConnectionButTheWritersCheckpoints() {
    const QString path = dir_.filePath("checkpoints.sqlite");
    const auto store = WrittenJournal(path, {Record("batch", 4.0)});
    QVERIFY(store);
    for (const auto mode :
         {JournalConnection::Mode::ReadOnly, JournalConnection::Mode::ReadWrite}) {
      JournalConnection connection(path, mode, "check");
      QString error;
      QVERIFY2(connection.open(&error), qPrintable(error));
      QSqlQuery query(connection.database());
      QVERIFY(query.exec(QStringLiteral("PRAGMA wal_autocheckpoint")) && query.next());
      QCOMPARE(query.value(0).toInt(), 0);
      QVERIFY(query.exec(QStringLiteral("PRAGMA query_only")) && query.next());
      QCOMPARE(query.value(0).toInt(), mode == JournalConnection::Mode::ReadOnly ? 1 : 0);
    }
    store->Close();
  }

  // Addresses with a user and a password in them, each password unlike anything else a
  // message could say, so that any trace of it is found.
  void passwordInTheAddress_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("password");
    QTest::newRow("user and password") << "mqtt://user:Secr3tPw1@broker"
                                       << "Secr3tPw1";
    QTest::newRow("with a port") << "mqtts://op:Secr3tPw2@broker:8883"
                                 << "Secr3tPw2";
    QTest::newRow("bad port too") << "mqtt://op:Secr3tPw3@broker:99999"
                                  << "Secr3tPw3";
    QTest::newRow("an @ in the password") << "mqtt://op:Secr@3tPw4@broker"
                                          << "3tPw4";
    QTest::newRow("a slash in the password") << "mqtt://op:Se/cr3tPw5@b"
                                             << "cr3tPw5";
    QTest::newRow("a colon in the password") << "mqtt://op:Se:cr3tPw6@b:1883"
                                             << "cr3tPw6";
    QTest::newRow("password only") << "mqtt://:Secr3tPw7@broker"
                                   << "Secr3tPw7";
    QTest::newRow("ipv6 host") << "mqtt://op:Secr3tPw8@[::1]:1883"
                               << "Secr3tPw8";
    QTest::newRow("wrong scheme") << "http://op:Secr3tPw9@broker"
                                  << "Secr3tPw9";
    QTest::newRow("no scheme") << "op:Secr3tPwA@broker"
                               << "Secr3tPwA";
  }
  void passwordInTheAddress() {
    QFETCH(QString, url);
    QFETCH(QString, password);
    const std::string secret = password.toStdString();
    std::string error;
    QVERIFY(!ParseMqttUrl(url.toStdString(), error));
    QVERIFY2(error.find(secret) == std::string::npos, error.c_str());
    // The address is refused for what is wrong with it, not blamed on its port or host.
    if (url.startsWith("mqtt")) {
      QVERIFY2(error.find("--mqtt-credentials") != std::string::npos, error.c_str());
      QVERIFY2(error.find("порт") == std::string::npos, error.c_str());
    }
    QVERIFY(UrlWithoutSecrets(url.toStdString()).find(secret) == std::string::npos);

    const CommandLineResult given = ParseCommandLine({"--mqtt", url.toStdString()});
    QCOMPARE(given.outcome, CommandLineResult::Outcome::Error);
    QVERIFY2(given.message.find(secret) == std::string::npos, given.message.c_str());
    const CommandLineResult stray = ParseCommandLine({"--mqtt=mqtt://b", url.toStdString()});
    QCOMPARE(stray.outcome, CommandLineResult::Outcome::Error);
    QVERIFY2(stray.message.find(secret) == std::string::npos, stray.message.c_str());
    const CommandLineResult fromFile =
        ParseCommandLine({}, {{"/etc/xdg/ormik/ormik-console.conf", "mqtt", url.toStdString()}});
    QCOMPARE(fromFile.outcome, CommandLineResult::Outcome::Run);
    QCOMPARE(fromFile.warnings.size(), std::size_t{1});
    QVERIFY2(fromFile.warnings[0].find(secret) == std::string::npos, fromFile.warnings[0].c_str());
    QVERIFY(fromFile.options.mqttUrl.empty());

#ifdef ORMIK_CONSOLE_PATH
    // The program itself, given the address on its command line and in a settings file:
    // every line it prints.
    QTemporaryDir config;
    QVERIFY(config.isValid());
    QVERIFY(QDir().mkpath(config.filePath("ormik")));
    QFile settings(config.filePath("ormik/ormik-console.conf"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("mqtt=\"" + url.toUtf8() + "\"\nno-journal=true\n");
    settings.close();
    // Both streams in one, its settings only from the folder above.
    const auto startable = [&config](ormik::test::ConsoleProcess& console) {
      console.Env("XDG_CONFIG_HOME", config.path())
          .Env("XDG_CONFIG_DIRS", config.filePath("none"))
          .KeepOutput();
    };
    auto printedLines = [&password](ormik::test::ConsoleProcess& console) {
      const QString output = QString::fromUtf8(console.Output());
      for (const QString& line : output.split('\n')) {
        if (line.contains(password)) return "the password printed: " + line;
      }
      return output.isEmpty() ? QStringLiteral("nothing printed") : QString();
    };
    // Refused on the command line (exit status 2), directly and as a stray argument.
    for (const QStringList& args :
         {QStringList{"--mqtt", url, "--no-journal"}, QStringList{"--mqtt=mqtt://b", url}}) {
      ormik::test::ConsoleProcess console;
      startable(console);
      QVERIFY(console.Run(args));
      QCOMPARE(console.exitCode(), 2);
      const QString wrong = printedLines(console);
      QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
    // From the settings file: the window starts without the key and says why on stderr.
    ormik::test::ConsoleProcess console;
    startable(console);
    QVERIFY(console.Start({"--port", config.filePath("no-such-port")}));
    QByteArray seen;
    QTRY_VERIFY_WITH_TIMEOUT((seen += console.Output()).contains("mqtt"), 60000);
    QVERIFY(console.Kill(60000));
    seen += console.Output();
    for (const QString& line : QString::fromUtf8(seen).split('\n')) {
      QVERIFY2(!line.contains(password), qPrintable(line));
    }
#endif
  }

  void commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("url");
    QTest::newRow("off by default") << QStringList{} << true << "";
    QTest::newRow("plain") << QStringList{"--mqtt", "mqtt://broker"} << true << "mqtt://broker";
    QTest::newRow("all options")
        << QStringList{"--mqtt=mqtts://b:8883", "--mqtt-name", "s1", "--mqtt-ca", "/ca.crt",
                       "--mqtt-credentials",    "/cred"}
        << true << "mqtts://b:8883";
    QTest::newRow("bad url") << QStringList{"--mqtt", "tcp://broker"} << false << "";
    QTest::newRow("empty name") << QStringList{"--mqtt", "mqtt://b", "--mqtt-name="} << false << "";
    QTest::newRow("no password on the command line")
        << QStringList{"--mqtt", "mqtt://b", "--mqtt-password", "x"} << false << "";
  }
  void commandLine() {
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    QFETCH(QString, url);
    std::vector<std::string> list;
    for (const QString& a : args) list.push_back(a.toStdString());
    const CommandLineResult result = ParseCommandLine(list);
    QCOMPARE(result.outcome == CommandLineResult::Outcome::Run, ok);
    if (!ok) return;
    QCOMPARE(QString::fromStdString(result.options.mqttUrl), url);
    if (args.contains("--mqtt-name")) {
      QCOMPARE(result.options.mqttName, std::string("s1"));
      QCOMPARE(result.options.mqttCa, std::string("/ca.crt"));
      QCOMPARE(result.options.mqttCredentials, std::string("/cred"));
    }
  }
};

QTEST_GUILESS_MAIN(TstNetworkQt)
#include "tst_networkqt.moc"

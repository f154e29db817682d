// The console's side of sealing against a real sealer run as a plain process: seals stored
// after the batches, a journal edited and re-chained caught by the key, a missing sealer
// made good by the next seal, a sealer killed and started again, two consoles at once, a
// seal of another file never stored, and what the window says while records wait unsealed.
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

#include "ConsoleApplication.h"
#include "JournalEdits.h"
#include "JournalJson.h"
#include "JournalKinds.h"
#include "JournalSealer.h"
#include "JournalStore.h"
#include "JournalWriter.h"
#include "ProgramRun.h"
#include "QtClock.h"
#include "QtWallClock.h"
#include "SealKeys.h"
#include "SealRecord.h"
#include "SealerRig.h"
#include "StoredJournal.h"

using namespace ormik;
using namespace ormik::test;

namespace {

// A journal kept as the console keeps it, sealed through the sealer at `socket`.
struct SealedJournal {
  QtWallClock wall;
  QtClock clock;
  std::unique_ptr<JournalWriter> writer;
  std::unique_ptr<JournalSealer> sealer;

  SealedJournal(const QString& path, const QString& socket, const QString& connection) {
    writer = std::make_unique<JournalWriter>(std::make_unique<JournalStore>(path, connection), path,
                                             wall);
    JournalSealer::Settings settings;
    settings.socketPath = socket.toStdString();
    settings.schedule.retryMs = 200;
    sealer = std::make_unique<JournalSealer>(*writer, clock, wall, settings);
    writer->SetCommitObserver(
        [this](const std::string& stream, const std::vector<JournalRecord>& batch) {
          sealer->Committed(stream, batch);
        });
    sealer->Start();
    writer->Start();
  }
  ~SealedJournal() { Close(); }
  void Close() {
    if (sealer) sealer->Stop();
    if (writer) writer->Stop();
    sealer.reset();
    writer.reset();
  }
  void Add(const char* kind, std::vector<JournalField> fields = {}) {
    JournalRecord record;
    record.at = wall.Now();
    record.kind = kind;
    record.fields = std::move(fields);
    writer->Append(std::move(record));
  }
  void Batch(double kg) { Add(kind::kBatch, {{"net_kg", kg}}); }
  // Waits until `records` are on disk.
  bool Committed(std::int64_t records) {
    QElapsedTimer timer;
    timer.start();
    while (writer->lastCommittedSeq() < records && timer.elapsed() < 15000) QThread::msleep(10);
    return writer->lastCommittedSeq() >= records;
  }
};

// The seal records of a journal, oldest first: (their seq, the seq they seal).
std::vector<std::pair<qint64, qint64>> Seals(const QString& path) {
  std::vector<std::pair<qint64, qint64>> seals;
  for (const StoredRecord& r : ReadJournal(path, QStringLiteral("seals"))) {
    if (r.kind == QLatin1String(kind::kSeal)) {
      seals.push_back({r.seq, r.fields.value("sealed_seq").toInteger()});
    }
  }
  return seals;
}

// Waits until a seal covers record `seq`.
bool SealedUpTo(const QString& path, qint64 seq, int waitMs = 15000) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < waitMs) {
    const auto seals = Seals(path);
    if (!seals.empty() && seals.back().second >= seq) return true;
    QThread::msleep(20);
  }
  return false;
}

QString StoredHash(const QString& path, qint64 seq) {
  QString hash;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hash"));
    db.setDatabaseName(path);
    db.open();
    QSqlQuery query(db);
    query.exec(QStringLiteral("SELECT hash FROM records WHERE seq = %1").arg(seq));
    if (query.next()) hash = query.value(0).toString();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("hash"));
  return hash;
}

ProgramRun Verify(const QString& journal, const QStringList& more, const QString& home) {
  return RunHeadless(QStringLiteral(ORMIK_CONSOLE_PATH),
                     QStringList{"--verify-journal", "--journal", journal} + more, home);
}

QString JournalLine(ConsoleApplication& program) {
  const auto labels =
      program.window().statusBar()->findChildren<QLabel*>(QStringLiteral("StatusPanel0"));
  if (labels.isEmpty()) return {};
  for (const QString& line : labels.first()->toolTip().split(QLatin1Char('\n'))) {
    if (line.startsWith(QStringLiteral("Журнал"))) return line;
  }
  return {};
}

// A socket at `path` that answers every request with `reply`, as a sealer of another
// version or one that found the request wrong would; it ends with the object.
class AnsweringSocket {
 public:
  AnsweringSocket(const QString& path, QByteArray reply)
      : path_(path.toLocal8Bit()), reply_(std::move(reply)) {
    const QByteArray& name = path_;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()) + 1);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    listening_ = fd_ >= 0 &&
                 ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(fd_, 4) == 0;
    thread_ = std::thread([this] { Serve(); });
  }
  ~AnsweringSocket() {
    stop_ = true;
    thread_.join();
    if (fd_ >= 0) ::close(fd_);
    ::unlink(path_.constData());
  }
  bool listening() const { return listening_; }

 private:
  void Serve() {
    while (listening_ && !stop_) {
      pollfd one{fd_, POLLIN, 0};
      if (::poll(&one, 1, 50) <= 0) continue;
      const int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) continue;
      ReadUntilLine(client);
      SendAll(client, reply_);
      ::close(client);
    }
  }
  static void ReadUntilLine(int fd) {
    char c = 0;
    for (int i = 0; i < 1024 && ::recv(fd, &c, 1, 0) == 1 && c != '\n'; ++i) {
    }
  }

  QByteArray path_;
  QByteArray reply_;
  int fd_ = -1;
  bool listening_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

class TstJournalSeal : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  SealerPlace place_;
  QString journal_;

  QString Path(const QString& name) const { return dir_.filePath(name); }
  QString PublicKeyFile() const { return place_.state + "/seal-key.pub"; }

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    place_ = SealerPlaceOf(dir_);
    journal_ = Path(place_.name + ".sqlite");
  }

  // Every batch is followed by a seal of the head; each seal holds the hash stored at the
  // record it names. A batch's weight changed and every hash after it recomputed keeps the
  // chain whole, and fails at the first seal after it under the key, exit status 1.
  void sealsFollowTheBatchesAndAnEditIsCaughtByTheKey() {
    SealerRig rig(QStringLiteral(ORMIK_SEALER_PATH), place_.state, place_.socket);
    QVERIFY2(rig.Start(), qPrintable(rig.errText()));
    const QString key = QString::fromLatin1(rig.Key());
    {
      SealedJournal journal(journal_, place_.socket, "j1");
      journal.Add(kind::kProgramStart);
      QVERIFY(SealedUpTo(journal_, 1));
      for (int n = 1; n <= 4; ++n) {
        journal.Batch(10.0 * n);
        const std::int64_t batch = journal.writer->lastCommittedSeq() + 1;
        QVERIFY(journal.Committed(batch));
        QVERIFY2(SealedUpTo(journal_, batch), qPrintable(QString::number(batch)));
      }
    }
    const auto seals = Seals(journal_);
    QCOMPARE(seals.size(), std::size_t{5});
    for (const StoredRecord& r : ReadJournal(journal_)) {
      if (r.kind != QLatin1String(kind::kSeal)) continue;
      QCOMPARE(r.fields.value("sealed_hash").toString(),
               StoredHash(journal_, r.fields.value("sealed_seq").toInteger()));
      QCOMPARE(r.fields.value("key").toString(), key);
    }
    ProgramRun run = Verify(journal_, {"--key", key}, dir_.path());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(
        QString::fromUtf8(run.out).contains(
            QStringLiteral("печати сходятся: 5, последняя — запись №%1").arg(seals.back().first)),
        run.out.constData());
    QVERIFY(!QString::fromUtf8(run.out).contains(QStringLiteral("не опечатаны")));
    run = Verify(journal_, {"--key", key, "--seal-log", place_.state + "/seals.log"}, dir_.path());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(QString::fromUtf8(run.out).endsWith(
                 QStringLiteral("печати этого журнала в журнале службы печати сходятся: 5\n")),
             run.out.constData());

    // The third batch: after the second seal's record, before the third seal.
    const qint64 edited = seals[2].first + 1;
    QVERIFY(ReadJournal(journal_)[static_cast<std::size_t>(edited - 1)].kind ==
            QLatin1String(kind::kBatch));
    QString error;
    QVERIFY2(RawSql(journal_, EditFields(edited, QStringLiteral("{\"net_kg\":1000.0}")), &error),
             qPrintable(error));
    QVERIFY2(Rechain(journal_, edited, &error), qPrintable(error));
    run = Verify(journal_, {}, dir_.path());
    QCOMPARE(run.exitCode, 0);  // the chain alone cannot tell
    QVERIFY(run.out.startsWith(QStringLiteral("цепочка цела").toUtf8()));
    const auto [sealSeq, sealedSeq] = seals[3];
    const QString broken = QStringLiteral(
                               "ormik-console: цепочка нарушена: запись №%1 изменена после "
                               "записи: печать №%2 не сходится\n")
                               .arg(sealedSeq)
                               .arg(sealSeq);
    for (const QString& given : {key, PublicKeyFile()}) {
      run = Verify(journal_, {"--key", given}, dir_.path());
      QCOMPARE(run.exitCode, 1);
      QCOMPARE(run.errText(), broken);
    }
    run = Verify(journal_, {"--key", Path("no-such-file")}, dir_.path());
    QCOMPARE(run.exitCode, 2);
  }

  // What the key alone cannot see, the sealer's log does: a batch edited, its seal deleted,
  // the chain recomputed and the new head sealed afresh (the sealer seals for anyone) passes
  // the key, and fails against the log; so do the last records deleted with their seal.
  void theSealersLogFindsASealRemovedOrAHeadSealedAfresh() {
    SealerRig rig(QStringLiteral(ORMIK_SEALER_PATH), place_.state, place_.socket);
    QVERIFY2(rig.Start(), qPrintable(rig.errText()));
    {
      SealedJournal journal(journal_, place_.socket, "j5");
      journal.Add(kind::kProgramStart);
      QVERIFY(SealedUpTo(journal_, 1));
      for (int n = 1; n <= 3; ++n) {
        journal.Batch(10.0 * n);
        const std::int64_t batch = journal.writer->lastCommittedSeq() + 1;
        QVERIFY(journal.Committed(batch));
        QVERIFY(SealedUpTo(journal_, batch));
      }
    }
    const auto seals = Seals(journal_);
    QCOMPARE(seals.size(), std::size_t{4});
    const auto [lastSeal, lastBatch] = seals.back();
    QCOMPARE(lastSeal, lastBatch + 1);  // the journal ends with the last batch's seal
    const QString log = place_.state + "/seals.log";
    const QString cut = Path("cut.sqlite");
    QVERIFY(QFile::copy(journal_, cut));

    QString error;
    QStringList edit = EditFields(lastBatch, QStringLiteral("{\"net_kg\":1.0}"));
    edit << QStringLiteral("DELETE FROM records WHERE seq = %1").arg(lastSeal);
    QVERIFY2(RawSql(journal_, edit, &error), qPrintable(error));
    QVERIFY2(Rechain(journal_, lastBatch, &error), qPrintable(error));
    const QByteArray stream =
        ReadJournal(journal_).front().fields.value("stream").toString().toLatin1();
    const QList<QByteArray> fresh =
        Talk(place_.socket, SealLine(stream, lastBatch, StoredHash(journal_, lastBatch).toLatin1()))
            .trimmed()
            .split(' ');
    QCOMPARE(fresh.size(), 10);
    SealGrant grant{fresh[2].toStdString(), fresh[3].toLongLong(),  fresh[4].toStdString(),
                    fresh[5].toLongLong(),  fresh[6].toLongLong(),  fresh[7].toLongLong(),
                    fresh[8].toStdString(), fresh[9].toStdString(), std::nullopt};
    const QString fields =
        QString::fromStdString(FieldsToJson(SealRecord(grant, {}, false).fields));
    QVERIFY2(RawSql(journal_,
                    {QStringLiteral("INSERT INTO records (seq, utc_ms, utc_offset_s, kind, fields) "
                                    "VALUES (%1, %2, 10800, 'seal', '%3')")
                         .arg(lastSeal)
                         .arg(grant.utcMs)
                         .arg(fields)},
                    &error),
             qPrintable(error));
    QVERIFY2(Rechain(journal_, lastSeal, &error), qPrintable(error));
    ProgramRun run = Verify(journal_, {"--key", PublicKeyFile()}, dir_.path());
    QCOMPARE(run.exitCode, 0);  // a forgery the key alone passes
    run = Verify(journal_, {"--key", PublicKeyFile(), "--seal-log", log}, dir_.path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.errText(), QStringLiteral("ormik-console: цепочка нарушена: запись №%1 изменена "
                                           "после записи: печать №4 журнала службы печати не "
                                           "сходится\n")
                                .arg(lastBatch));

    QVERIFY2(RawSql(cut,
                    {"DROP TRIGGER records_no_delete",
                     QStringLiteral("DELETE FROM records WHERE seq >= %1").arg(lastBatch)},
                    &error),
             qPrintable(error));
    run = Verify(cut, {"--key", PublicKeyFile()}, dir_.path());
    QCOMPARE(run.exitCode, 0);
    run = Verify(cut, {"--key", PublicKeyFile(), "--seal-log", log}, dir_.path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.errText(), QStringLiteral("ormik-console: цепочка нарушена: запись №%1 удалена: "
                                           "журнал службы печати опечатал запись №%1 (печать №4)\n")
                                .arg(lastBatch));
    // The log itself edited: its chain says where.
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray text = file.readAll();
    text.replace(QByteArray(" seal "), QByteArray(" seal 1"));
    file.seek(0);
    file.write(text);
    file.close();
    run = Verify(cut, {"--key", PublicKeyFile(), "--seal-log", log}, dir_.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errText().contains(QStringLiteral("журнал службы печати нарушен: строка 1 ")),
             qPrintable(run.errText()));
  }

  // With no sealer the records are stored all the same, and the console says since when
  // they wait unsealed and why; the sealer started, the next seal covers all of them.
  void aMissingSealerIsMadeGoodByTheNextSeal() {
    SealedJournal journal(journal_, place_.socket, "j2");
    journal.Add(kind::kProgramStart);
    journal.Batch(5);
    journal.Batch(6);
    QVERIFY(journal.Committed(3));
    QTRY_VERIFY_WITH_TIMEOUT(journal.sealer->status().unsealedSince.has_value(), 10000);
    const SealStatus status = journal.sealer->status();
    QCOMPARE(status.unsealedSince->utcMs, ReadJournal(journal_).front().utcMs);
    QCOMPARE(QString::fromStdString(status.problem),
             QStringLiteral("служба печати не запущена (нет сокета %1)").arg(place_.socket));
    QVERIFY(Seals(journal_).empty());

    SealerRig rig(QStringLiteral(ORMIK_SEALER_PATH), place_.state, place_.socket);
    QVERIFY2(rig.Start(), qPrintable(rig.errText()));
    QVERIFY(SealedUpTo(journal_, 3));
    QTRY_VERIFY_WITH_TIMEOUT(!journal.sealer->status().unsealedSince, 10000);
    QCOMPARE(Seals(journal_).size(), std::size_t{1});
    journal.Close();
    const ProgramRun run = Verify(journal_, {"--key", QString::fromLatin1(rig.Key())}, dir_.path());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(QString::fromUtf8(run.out).contains(QStringLiteral("печати сходятся: 1")),
             run.out.constData());
  }

  // A sealer killed and started again: the seal missed is made good, the sealer's log
  // goes on unbroken; records after the last seal are counted and do not fail the check.
  void aSealerKilledAndStartedAgain() {
    SealerRig rig(QStringLiteral(ORMIK_SEALER_PATH), place_.state, place_.socket);
    QVERIFY2(rig.Start(), qPrintable(rig.errText()));
    SealedJournal journal(journal_, place_.socket, "j3");
    journal.Add(kind::kProgramStart);
    QVERIFY(SealedUpTo(journal_, 1));
    rig.Kill();
    journal.Batch(7);
    QVERIFY(journal.Committed(3));
    QTRY_VERIFY_WITH_TIMEOUT(journal.sealer->status().unsealedSince.has_value(), 10000);
    QVERIFY2(rig.Start(), qPrintable(rig.errText()));
    QVERIFY(SealedUpTo(journal_, 3));
    int lines = 0;
    QCOMPARE(LogProblem(place_.state + "/seals.log", &lines), QString());
    QCOMPARE(lines, 2);
    rig.Stop();
    journal.Batch(8);
    journal.Add(kind::kDosingStop);
    QVERIFY(journal.Committed(6));
    journal.Close();
    const ProgramRun run = Verify(journal_, {"--key", PublicKeyFile()}, dir_.path());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(QString::fromUtf8(run.out).endsWith(QStringLiteral("\nне опечатаны: 2 записей\n")),
             run.out.constData());
  }

  // Two consoles seal their own journals through one sealer at the same time.
  void twoConsolesAtOnce() {
    SealerRig rig(QStringLiteral(ORMIK_SEALER_PATH), place_.state, place_.socket);
    QVERIFY2(rig.Start(), qPrintable(rig.errText()));
    const QString other = Path("second.sqlite");
    {
      SealedJournal first(journal_, place_.socket, "a");
      SealedJournal second(other, place_.socket, "b");
      for (int n = 1; n <= 20; ++n) {
        first.Batch(n);
        second.Batch(n + 0.5);
        QThread::msleep(5);
      }
      QVERIFY(first.Committed(20) && second.Committed(20));
      QVERIFY(SealedUpTo(journal_, first.writer->lastCommittedSeq() - 1));
      QVERIFY(SealedUpTo(other, second.writer->lastCommittedSeq() - 1));
    }
    for (const QString& journal : {journal_, other}) {
      const ProgramRun run = Verify(journal, {"--key", PublicKeyFile()}, dir_.path());
      QCOMPARE(run.exitCode, 0);
      QVERIFY2(QString::fromUtf8(run.out).contains(QStringLiteral("печати сходятся")),
               run.out.constData());
    }
    QFile log(place_.state + "/seals.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    const QByteArray firstStream =
        ReadJournal(journal_).front().fields.value("stream").toString().toLatin1();
    const QByteArray secondStream =
        ReadJournal(other).front().fields.value("stream").toString().toLatin1();
    QVERIFY(firstStream != secondStream && text.contains(firstStream) &&
            text.contains(secondStream));
  }

  // A seal of another file (asked for before a move to this one) is not stored in this
  // one; a seal after the program's stop is not taken for an unclean end at the next start.
  void aSealBelongsToItsOwnFile() {
    std::string stream;
    {
      QtWallClock wall;
      JournalWriter writer(std::make_unique<JournalStore>(journal_, "own"), journal_, wall);
      stream = writer.Start().stream;
      QVERIFY(!stream.empty());
      auto key = SealSigningKey::Generate();
      SealGrant grant{"fedcba9876543210fedcba9876543210",
                      1,
                      std::string(64, 'a'),
                      1,
                      0,
                      1,
                      key->PublicHex(),
                      std::string(128, 'b'),
                      std::nullopt};
      JournalRecord stop;
      stop.at = wall.Now();
      stop.kind = kind::kProgramStop;
      writer.Append(stop);
      writer.Append(SealRecord(grant, wall.Now(), false));  // another file's
      grant.stream = stream;
      writer.Append(SealRecord(grant, wall.Now(), false));
      writer.Stop();
    }
    const auto records = ReadJournal(journal_);
    QCOMPARE(records.size(), std::size_t{2});
    QCOMPARE(records.back().fields.value("stream").toString(), QString::fromStdString(stream));
    JournalStore again(journal_, "again");
    const JournalOpened opened = again.Open();
    QVERIFY(opened.ok);
    QVERIFY(!opened.uncleanEnd);
  }

  // A sealer that refuses the request is told to the operator in words, whatever code the
  // wire names the refusal with.
  void aRefusalIsToldInWords_data() {
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QString>("told");
    QTest::newRow("version") << QByteArray("version")
                             << QStringLiteral(
                                    "служба печати другой версии: протокол не совпадает");
    QTest::newRow("malformed") << QByteArray("malformed")
                               << QStringLiteral("служба печати не поняла запрос консоли");
    QTest::newRow("too-long") << QByteArray("too-long")
                              << QStringLiteral("служба печати не поняла запрос консоли");
    QTest::newRow("timeout") << QByteArray("timeout")
                             << QStringLiteral("служба печати не дождалась запроса консоли");
    QTest::newRow("a newer sealer's")
        << QByteArray("key-expired")
        << QStringLiteral("служба печати отказала (код «key-expired»)");
  }
  void aRefusalIsToldInWords() {
    QFETCH(QByteArray, code);
    QFETCH(QString, told);
    const AnsweringSocket refusing(place_.socket, "ORMIK-SEAL/1 ERROR " + code + "\n");
    QVERIFY(refusing.listening());
    SealedJournal journal(journal_, place_.socket, "refused-" + QString::fromLatin1(code));
    journal.Add(kind::kProgramStart);
    QVERIFY(journal.Committed(1));
    QTRY_VERIFY_WITH_TIMEOUT(journal.sealer->status().unsealedSince.has_value(), 10000);
    QCOMPARE(QString::fromStdString(journal.sealer->status().problem), told);
    journal.Close();
    QVERIFY(Seals(journal_).empty());
  }

  // The program on a missing sealer: the journal's line in status panel 0's tooltip says
  // since when records are unsealed and why, and clears once the sealer answers.
  void theWindowSaysSinceWhenRecordsWaitUnsealed() {
    ConsoleOptions options;
    options.port = Path("ttyUSB9").toStdString();  // no such device
    options.keepJournal = true;
    options.journalPath = journal_.toStdString();
    options.sealerPath = place_.socket.toStdString();
    ConsoleApplication program(options);
    program.Show();
    QTRY_VERIFY_WITH_TIMEOUT(
        JournalLine(program).contains(QStringLiteral("; записи не опечатаны с ")), 15000);
    QVERIFY2(
        JournalLine(program).startsWith(
            QStringLiteral("Журнал: %1; записи не опечатаны с ").arg(journal_)) &&
            JournalLine(program).endsWith(
                QStringLiteral(": служба печати не запущена (нет сокета %1)").arg(place_.socket)),
        qPrintable(JournalLine(program)));
    SealerRig rig(QStringLiteral(ORMIK_SEALER_PATH), place_.state, place_.socket);
    QVERIFY2(rig.Start(), qPrintable(rig.errText()));
    QTRY_COMPARE_WITH_TIMEOUT(JournalLine(program), QStringLiteral("Журнал: %1").arg(journal_),
                              20000);
    QTRY_VERIFY_WITH_TIMEOUT(!Seals(journal_).empty(), 10000);  // stored as the writer commits
  }
};

QTEST_MAIN(TstJournalSeal)
#include "tst_journalseal.moc"

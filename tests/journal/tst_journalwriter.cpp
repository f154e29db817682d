// The writer: queues without waiting, writes in batches, survives a failing disk.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "FakePlatform.h"
#include "FlakyStorage.h"
#include "JournalRules.h"
#include "JournalWriter.h"
#include "StoredJournal.h"

using namespace ormik;
using ormik::fakes::FakeClock;
using ormik::fakes::FakeWallClock;
using ormik::test::FlakyStorage;
using ormik::test::ReadJournal;

namespace {

JournalRecord Numbered(std::int64_t n, std::int64_t utcMs = 1765774800000) {
  JournalRecord record;
  record.at = {utcMs, 3 * 3600};
  record.kind = "batch";
  record.fields = {{"n", n}};
  return record;
}

// The "n" fields of the stored records of one kind, in sequence order.
QList<qint64> Numbers(const std::vector<ormik::test::StoredRecord>& records) {
  QList<qint64> numbers;
  for (const auto& r : records) {
    if (r.kind == QLatin1String("batch")) numbers << r.fields.value(QLatin1String("n")).toInteger();
  }
  return numbers;
}

QList<qint64> Range(qint64 from, qint64 to) {
  QList<qint64> list;
  for (qint64 n = from; n <= to; ++n) list << n;
  return list;
}

constexpr int kRetryMs = 1000;  // simulated: the clock is moved, nobody waits for it
constexpr std::int64_t kEight = 8 * 3600 * 1000;  // the simulated clock at 08:00

}  // namespace

class TstJournalWriter : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  FakeClock clock_;
  FakeWallClock wall_{clock_};
  QString path_;
  FlakyStorage* storage_ = nullptr;  // owned by the writer
  std::unique_ptr<JournalWriter> writer_;

  void Make(std::size_t capacity = 100000) {
    auto storage = std::make_unique<FlakyStorage>(path_);
    storage_ = storage.get();
    JournalWriter::Settings settings;
    settings.capacity = capacity;
    settings.retryMs = kRetryMs;
    writer_ = std::make_unique<JournalWriter>(std::move(storage), path_, wall_, clock_, settings);
  }

  // Moves the simulated clock one retry interval on and waits until `attempts` shows the
  // writer's next try.
  bool RetryOnce(const std::atomic<int>& attempts) {
    const int before = attempts.load();
    clock_.ms += kRetryMs;
    writer_->Wake();
    return QTest::qWaitFor([&] { return attempts.load() > before; }, 5000);
  }

  // Waits until the writer has looked at the simulated clock three more times. Every look
  // decides whether to try again, and a try looks twice more (its stamp, then its next
  // wait): once the third look is in, whatever the first decided has been done.
  bool WriterSawTheClock() {
    const int before = clock_.looks.load();
    writer_->Wake();
    return QTest::qWaitFor([&] { return clock_.looks.load() >= before + 3; }, 5000);
  }

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("journal-%1-%2.sqlite")
                              .arg(QTest::currentTestFunction(),
                                   QString::fromUtf8(QTest::currentDataTag()).replace(' ', '-')));
  }
  void cleanup() {
    writer_.reset();
    storage_ = nullptr;
  }

  void recordsReachTheDiskInOrderWithoutGaps() {
    Make();
    QSignalSpy committed(writer_.get(), &JournalWriter::committed);
    QVERIFY(writer_->Start().ok);
    for (int n = 1; n <= 3000; ++n) writer_->Append(Numbered(n));
    QTRY_COMPARE(writer_->lastCommittedSeq(), 3000);
    QTRY_VERIFY(!committed.isEmpty() && committed.last().at(0).toLongLong() == 3000);
    QVERIFY(committed.size() < 3000);  // batches, not a transaction per record
    const auto records = ReadJournal(path_);
    QVERIFY(ormik::test::SeqWithoutGaps(records));
    QCOMPARE(Numbers(records), Range(1, 3000));
    QCOMPARE(writer_->state(), JournalState::Ok);
  }

  void appendReturnsAtOnceWhileTheDiskIsSlow() {
    Make();
    QVERIFY(writer_->Start().ok);
    storage_->appendDelayMs = 1000;
    writer_->Append(Numbered(1));
    QTRY_COMPARE(storage_->appends.load(), 1);  // the writer is now stuck in the disk
    QElapsedTimer took;
    took.start();
    for (int n = 2; n <= 100; ++n) writer_->Append(Numbered(n));
    QVERIFY2(took.elapsed() < 500, qPrintable(QString::number(took.elapsed())));
    storage_->appendDelayMs = 0;
    QTRY_COMPARE_WITH_TIMEOUT(writer_->lastCommittedSeq(), 100, 5000);
    QCOMPARE(Numbers(ReadJournal(path_)), Range(1, 100));
  }

  void aDiskThatFailsThenRecoversLosesAndRepeatsNothing_data() {
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("message");
    QTest::newRow("disk full") << int(JournalProblem::DiskFull)
                               << QStringLiteral("Журнал: диск заполнен, записи ждут в памяти (");
    QTest::newRow("read-only") << int(JournalProblem::ReadOnly)
                               << QStringLiteral("Журнал: нет прав на запись в ");
    QTest::newRow("other") << int(JournalProblem::Other)
                           << QStringLiteral("Журнал: ошибка (injected), записи ждут в памяти (");
  }
  void aDiskThatFailsThenRecoversLosesAndRepeatsNothing() {
    QFETCH(int, problem);
    QFETCH(QString, message);
    Make();
    QSignalSpy states(writer_.get(), &JournalWriter::stateChanged);
    QVERIFY(writer_->Start().ok);
    for (int n = 1; n <= 10; ++n) writer_->Append(Numbered(n));
    QTRY_COMPARE(writer_->lastCommittedSeq(), 10);

    storage_->appendFails = static_cast<JournalProblem>(problem);
    for (int n = 11; n <= 60; ++n) writer_->Append(Numbered(n));
    QTRY_COMPARE(storage_->failedAppends.load(), 1);
    for (int i = 0; i < 4; ++i) QVERIFY(RetryOnce(storage_->failedAppends));  // again and again
    QCOMPARE(writer_->state(), JournalState::CannotWrite);
    QVERIFY2(writer_->stateText().startsWith(message), qPrintable(writer_->stateText()));
    QVERIFY2(writer_->stateText().endsWith(QStringLiteral("(50)")),
             qPrintable(writer_->stateText()));
    QCOMPARE(writer_->waiting(), std::size_t{50});
    for (int n = 61; n <= 70; ++n) writer_->Append(Numbered(n));

    storage_->appendFails = JournalProblem::None;
    QVERIFY(RetryOnce(storage_->appends));
    QTRY_COMPARE(writer_->lastCommittedSeq(), 70);
    const auto records = ReadJournal(path_);
    QVERIFY(ormik::test::SeqWithoutGaps(records));
    QCOMPARE(Numbers(records), Range(1, 70));
    QCOMPARE(writer_->state(), JournalState::Ok);
    // One report per change, however many retries: ok, cannot write, ok.
    QTRY_COMPARE(states.size(), 3);
    QCOMPARE(states.at(0).at(0).value<JournalState>(), JournalState::Ok);
    QCOMPARE(states.at(1).at(0).value<JournalState>(), JournalState::CannotWrite);
    QVERIFY(states.at(1).at(1).toString().startsWith(message));
    QCOMPARE(states.at(2).at(0).value<JournalState>(), JournalState::Ok);
  }

  void aJournalThatCannotBeOpenedAtStartIsOpenedLater() {
    Make();
    storage_->openFails = JournalProblem::ReadOnly;
    const JournalOpened first = writer_->Start();
    QVERIFY(!first.ok);
    QCOMPARE(writer_->state(), JournalState::CannotOpen);
    QVERIFY2(writer_->stateText().startsWith(QStringLiteral("Журнал: не открывается ")),
             qPrintable(writer_->stateText()));
    for (int n = 1; n <= 20; ++n) writer_->Append(Numbered(n));
    QVERIFY(RetryOnce(storage_->opens));
    QVERIFY(RetryOnce(storage_->opens));
    QCOMPARE(storage_->opens.load(), 3);
    storage_->openFails = JournalProblem::None;
    QVERIFY(RetryOnce(storage_->opens));
    QTRY_COMPARE(writer_->lastCommittedSeq(), 20);
    QCOMPARE(Numbers(ReadJournal(path_)), Range(1, 20));
  }

  // A journal with history that cannot be opened for five seconds at the start: the rules
  // go on without its last sum, and the writer measures their first reading from it once
  // the file opens, so what was dosed while no console watched is one batch, not a new
  // baseline.
  void theFirstReadingIsMeasuredOnceTheJournalOpens() {
    {
      JournalStore earlier(path_, QStringLiteral("earlier"));
      QVERIFY(earlier.Open().ok);
      JournalRecord start;
      start.at = wall_.Now();
      start.kind = "program_start";
      start.fields = {{"port", std::string("COM1")}};
      JournalRecord batch = start;
      batch.kind = "batch";
      batch.fields = {{"net_kg", 10.0}, {"sum_before_kg", 190.0}, {"sum_after_kg", 200.0}};
      std::vector<JournalRecord> history{start, batch};
      JournalFault fault;
      QVERIFY(earlier.Append(history, fault));
    }
    Make();
    storage_->openFails = JournalProblem::ReadOnly;
    JournalRules rules(*writer_, wall_);
    rules.ProgramStarting({"1.0.0", "COM1", path_.toStdString()});
    QVERIFY(!writer_->Start().ok);
    rules.ResumedWithoutLastSum();  // as the program does when the open fails
    const auto feed = [&](ConsoleEventKind kind, double value) {
      clock_.ms += 100;
      ConsoleEvent event;
      event.kind = kind;
      event.value = value;
      rules.Report(event);
    };
    feed(ConsoleEventKind::SumRead, 350.0);
    feed(ConsoleEventKind::TotalRead, 3.5);
    for (int second = 0; second < 5; ++second) QVERIFY(RetryOnce(storage_->opens));
    QCOMPARE(writer_->state(), JournalState::CannotOpen);
    feed(ConsoleEventKind::SumRead, 360.0);
    feed(ConsoleEventKind::TotalRead, 3.6);
    storage_->openFails = JournalProblem::None;
    QVERIFY(RetryOnce(storage_->opens));
    rules.ProgramStopped();
    QTRY_COMPARE(writer_->waiting(), std::size_t{0});
    QTRY_VERIFY(writer_->lastCommittedSeq() >= 6);
    QStringList sums;
    for (const auto& r : ReadJournal(path_)) {
      if (r.kind == "batch" || r.kind == "sum_baseline") {
        sums << QStringLiteral("%1 %2 %3 %4")
                    .arg(r.kind, r.fields.value("sum_before_kg").toVariant().toString(),
                         r.fields.value(r.kind == "batch" ? "sum_after_kg" : "sum_kg")
                             .toVariant()
                             .toString(),
                         r.fields.value("unobserved").toBool() ? "unobserved" : "seen");
      }
    }
    QCOMPARE(sums,
             (QStringList{"batch 190 200 seen", "batch 200 350 unobserved", "batch 350 360 seen"}));
  }

  void whenMemoryIsFullTheOldestGoAndTheirCountIsRecordedFirst() {
    Make(10);
    QVERIFY(writer_->Start().ok);
    storage_->appendFails = JournalProblem::DiskFull;
    for (int n = 1; n <= 25; ++n) {
      clock_.ms = kEight + n * 1000;
      writer_->Append(Numbered(n, wall_.Now().utcMs));
    }
    QTRY_VERIFY(storage_->failedAppends >= 1);
    QVERIFY(RetryOnce(storage_->failedAppends));
    for (int n = 26; n <= 30; ++n) writer_->Append(Numbered(n, wall_.Now().utcMs));
    QCOMPARE(writer_->waiting() <= 10 + 1, true);
    storage_->appendFails = JournalProblem::None;
    clock_.ms = kEight + 100000;  // past the retry: the note is made now
    const std::int64_t flushedAt = wall_.Now().utcMs;
    writer_->Wake();
    QTRY_VERIFY(writer_->lastCommittedSeq() >= 11);

    const auto records = ReadJournal(path_);
    QVERIFY(ormik::test::SeqWithoutGaps(records));
    QCOMPARE(records.front().kind, QStringLiteral("records_dropped"));
    const qint64 dropped = records.front().fields.value(QLatin1String("count")).toInteger();
    // Whatever was dropped is exactly what is missing, and what is kept is the newest.
    const QList<qint64> kept = Numbers(records);
    QCOMPARE(kept, Range(dropped + 1, 30));
    QCOMPARE(dropped, 20);
    QCOMPARE(records.front().fields.value(QLatin1String("first_at")).toString(),
             QStringLiteral("2026-12-15T08:00:01.000+03:00"));
    QCOMPARE(records.front().fields.value(QLatin1String("last_at")).toString(),
             QStringLiteral("2026-12-15T08:00:20.000+03:00"));
    QCOMPARE(records.front().utcMs, flushedAt);
    QCOMPARE(records.size(), std::size_t{11});
  }

  void aJournalKeptByAnotherConsoleIsLeftAlone() {
    JournalStore holder(path_, QStringLiteral("holder"));
    QVERIFY(holder.Open().ok);
    Make();
    QSignalSpy states(writer_.get(), &JournalWriter::stateChanged);
    const JournalOpened opened = writer_->Start();
    QVERIFY(!opened.ok);
    QCOMPARE(opened.fault.problem, JournalProblem::Busy);
    QCOMPARE(writer_->state(), JournalState::Busy);
    QCOMPARE(
        writer_->stateText(),
        QStringLiteral("Журнал %1 уже ведёт другая консоль: эта работает без журнала").arg(path_));
    writer_->Append(Numbered(1));
    QCOMPARE(writer_->waiting(), std::size_t{0});  // no journal: nothing piles up
    clock_.ms += 5 * kRetryMs;
    writer_->Wake();
    // Stopped, the writer has ended its thread: every open it was going to try is counted,
    // and with the clock past five intervals a writer that retried would have retried.
    QCOMPARE(writer_->Stop(), std::size_t{0});
    QCOMPARE(storage_->opens.load(), 1);
    QTRY_COMPARE(states.size(), 1);
  }

  void stopWritesWhatIsQueued() {
    Make();
    QVERIFY(writer_->Start().ok);
    for (int n = 1; n <= 2000; ++n) writer_->Append(Numbered(n));
    QCOMPARE(writer_->Stop(5000), std::size_t{0});
    QCOMPARE(Numbers(ReadJournal(path_)), Range(1, 2000));
  }

  void stopGivesUpOnADiskThatStaysFull() {
    Make();
    QVERIFY(writer_->Start().ok);
    storage_->appendFails = JournalProblem::DiskFull;
    for (int n = 1; n <= 7; ++n) writer_->Append(Numbered(n));
    QElapsedTimer took;
    took.start();
    QCOMPARE(writer_->Stop(300), std::size_t{7});
    QVERIFY2(took.elapsed() < 3000, qPrintable(QString::number(took.elapsed())));
  }

  void aRemovedFileIsReplacedByAFreshJournal() {
    Make();
    QVERIFY(writer_->Start().ok);
    for (int n = 1; n <= 5; ++n) writer_->Append(Numbered(n));
    QTRY_COMPARE(writer_->lastCommittedSeq(), 5);
    QVERIFY(QFile::remove(path_));
    for (int n = 6; n <= 8; ++n) writer_->Append(Numbered(n));
    QTRY_COMPARE(writer_->state(), JournalState::CannotWrite);
    QVERIFY(RetryOnce(storage_->opens));
    QTRY_VERIFY(QFile::exists(path_) && writer_->lastCommittedSeq() == 3);
    const auto records = ReadJournal(path_);
    QVERIFY(ormik::test::SeqWithoutGaps(records));
    QCOMPARE(Numbers(records), Range(6, 8));
  }

  // A retry waits for the clock, not for the machine: with the clock standing still the
  // writer tries nothing more, however long it runs.
  void retriesFollowTheClock() {
    Make();
    QVERIFY(writer_->Start().ok);
    storage_->appendFails = JournalProblem::DiskFull;
    writer_->Append(Numbered(1));
    QTRY_COMPARE(storage_->failedAppends.load(), 1);
    for (int round = 0; round < 3; ++round) {
      QVERIFY(WriterSawTheClock());
      QCOMPARE(storage_->failedAppends.load(), 1);
    }
    clock_.ms += kRetryMs - 1;
    QVERIFY(WriterSawTheClock());
    QCOMPARE(storage_->failedAppends.load(), 1);
    clock_.ms += 1;
    QTRY_COMPARE(storage_->failedAppends.load(), 2);
    // A clock set back an hour stretches the next wait to one interval, not an hour.
    clock_.ms -= 3600 * 1000;
    QVERIFY(WriterSawTheClock());
    QCOMPARE(storage_->failedAppends.load(), 2);
    QVERIFY(RetryOnce(storage_->failedAppends));
    QCOMPARE(storage_->failedAppends.load(), 3);
  }

  // The start does not wait for the journal: records made while it is opened and checked
  // wait in the queue, behind what only the open can tell.
  void startReturnsBeforeTheOpenAndQueuesBehindIt() {
    {
      JournalStore earlier(path_, QStringLiteral("earlier"));
      QVERIFY(earlier.Open().ok);
      std::vector<JournalRecord> last{Numbered(0)};
      JournalFault fault;
      QVERIFY(earlier.Append(last, fault));  // no clean stop after it: an unclean end
    }
    Make();
    storage_->holdOpen = true;
    std::atomic<int> hooks{0};
    writer_->StartInBackground([&hooks, this](const JournalOpened& opened) {
      ++hooks;
      std::vector<JournalRecord> first;
      if (opened.uncleanEnd) {
        first.push_back(JournalRules::UncleanStopRecord(*opened.uncleanEnd, wall_.Now()));
      }
      return first;
    });
    for (int n = 1; n <= 3; ++n) writer_->Append(Numbered(n));
    // The writer's one thread is inside the held open: nothing can be written meanwhile.
    QTRY_COMPARE(storage_->opens.load(), 1);
    QCOMPARE(writer_->waiting(), std::size_t{3});  // the open is still under way
    QCOMPARE(storage_->appends.load(), 0);
    QCOMPARE(hooks.load(), 0);
    storage_->holdOpen = false;
    QTRY_COMPARE(writer_->lastCommittedSeq(), 5);
    QCOMPARE(hooks.load(), 1);
    const auto records = ReadJournal(path_);
    QCOMPARE(records.size(), std::size_t{5});
    QCOMPARE(records[1].kind, QStringLiteral("unclean_stop"));
    QCOMPARE(records[1].fields.value(QLatin1String("last_seq")).toInteger(), 1);
    QCOMPARE(Numbers(records), Range(0, 3));
  }
};

QTEST_GUILESS_MAIN(TstJournalWriter)
#include "tst_journalwriter.moc"

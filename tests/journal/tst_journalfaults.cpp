// The program on the simulator while its journal cannot be written: it says so in the
// window, polls on at ten requests a second, and once the journal can be written again
// nothing is recorded twice or missing.
#include <sys/mount.h>
#include <unistd.h>

#include <cmath>
#include <optional>

#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include "ConsoleApplication.h"
#include "ConsoleProcess.h"
#include "SimRig.h"
#include "SmallDisk.h"
#include "StoredJournal.h"

using ormik::test::ConsoleProcess;
using ormik::test::ReadJournal;
using ormik::test::SimRig;
using ormik::test::SmallDisk;

namespace {

// Polling goes on: ten requests a second, with room for a busy machine.
constexpr double kLeastRate = 8.0;
constexpr int kRateWindowMs = 3000;

QString BoxText(ormik::ConsoleApplication& program) {
  QMessageBox* box = program.journalView().openBox();
  return box ? box->text() : QString();
}

QString ToolTip(ormik::ConsoleApplication& program) {
  const auto labels =
      program.window().statusBar()->findChildren<QLabel*>(QStringLiteral("StatusPanel0"));
  if (labels.isEmpty()) return QString();
  // The journal's line; the others tell how to choose the port.
  for (const QString& line : labels.first()->toolTip().split(QLatin1Char('\n'))) {
    if (line.startsWith(QStringLiteral("Журнал"))) return line;
  }
  return QString();
}

}  // namespace

class TstJournalFaults : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  SimRig sim_;

  ormik::ConsoleOptions Options(const QString& journal, const QString& link) {
    ormik::ConsoleOptions options;
    options.port = link.toStdString();
    options.frameGapMs = 25;
    options.keepJournal = true;
    options.journalPath = journal.toStdString();
    return options;
  }

  // Lets the simulator finish `count` more batches while the program runs.
  void WaitForBatches(int count) {
    const auto start = sim_.AskStatus();
    QVERIFY(start);
    QTRY_VERIFY_WITH_TIMEOUT(
        sim_.AskStatus().value_or(SimRig::Status{}).batches >= start->batches + count,
        count * 4000);
  }

  // After a clean stop: sequence numbers without gaps, batches without gaps or repeats,
  // and the batches the console saw are in the journal.
  void CheckJournal(const QString& path, int leastBatches) {
    const auto records = ReadJournal(path);
    QVERIFY(ormik::test::SeqWithoutGaps(records));
    const QString problem = ormik::test::BatchChainProblem(records);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY2(ormik::test::CountKind(records, "batch") >= leastBatches,
             qPrintable(QString::number(ormik::test::CountKind(records, "batch"))));
    QCOMPARE(records.front().kind, QStringLiteral("program_start"));
    QCOMPARE(records.back().kind, QStringLiteral("program_stop"));
  }

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    if (!sim_.Start(dir_.filePath(QStringLiteral("ttySIM")), {"--do", "start"})) {
      QSKIP("the simulator could not make a pseudo-terminal");
    }
  }
  void cleanup() { sim_.Stop(); }

  void aReadOnlyFolderThenAWritableOne() {
    const QString folder = dir_.filePath(QStringLiteral("ro"));
    SmallDisk disk(folder);
    QString why;
    if (!disk.Mount(4096, &why)) QSKIP(qPrintable(why));
    QVERIFY(disk.SetReadOnly(true));
    const QString journal = folder + QStringLiteral("/journal.sqlite");
    {
      ormik::ConsoleApplication program(Options(journal, sim_.link()));
      program.Show();
      QTRY_VERIFY_WITH_TIMEOUT(
          BoxText(program).startsWith(QStringLiteral("Журнал: не открывается %1: нет прав на "
                                                     "запись в %2, записи ждут в памяти (")
                                          .arg(journal, folder)),
          5000);
      QCOMPARE(ToolTip(program), BoxText(program));
      const double rate = sim_.RequestRate(kRateWindowMs);
      QVERIFY2(rate >= kLeastRate, qPrintable(QString::number(rate)));
      WaitForBatches(2);
      QVERIFY(program.journal().writer()->waiting() > 0);

      QVERIFY(disk.SetReadOnly(false));
      QTRY_COMPARE_WITH_TIMEOUT(ToolTip(program), QStringLiteral("Журнал: %1").arg(journal), 5000);
      QTRY_COMPARE(BoxText(program), QStringLiteral("Журнал снова записывается: %1").arg(journal));
      QTRY_COMPARE(program.journal().writer()->waiting(), std::size_t{0});
      WaitForBatches(1);
    }
    CheckJournal(journal, 3);
  }

  // A journal with history, read-only for the first seconds of a run: once it opens, the
  // run's first reading is measured from the file's last sum, so what was dosed while no
  // console watched is one batch and no new baseline begins; the batches chain on across
  // the runs without a gap.
  void aJournalWithHistoryReadOnlyAtTheStart() {
    const QString folder = dir_.filePath(QStringLiteral("history"));
    SmallDisk disk(folder);
    QString why;
    if (!disk.Mount(4096, &why)) QSKIP(qPrintable(why));
    const QString journal = folder + QStringLiteral("/journal.sqlite");
    // The history is written by another process, which leaves no file open on the disk
    // when it ends, so that the disk can be made read-only.
    ConsoleProcess earlier;
    QVERIFY(earlier.Start({"--port", sim_.link(), "--journal", journal}));
    WaitForBatches(2);
    QTRY_VERIFY_WITH_TIMEOUT(ormik::test::CountKind(ReadJournal(journal), "batch") >= 1, 5000);
    QVERIFY(earlier.Terminate(5000));
    WaitForBatches(2);  // no console watches
    QVERIFY(disk.SetReadOnly(true));
    {
      ormik::ConsoleApplication program(Options(journal, sim_.link()));
      program.Show();
      QTRY_VERIFY_WITH_TIMEOUT(
          BoxText(program).startsWith(QStringLiteral("Журнал: не открывается ")), 5000);
      QTRY_VERIFY_WITH_TIMEOUT(program.journal().writer()->waiting() > 0, 10000);
      QVERIFY(disk.SetReadOnly(false));
      QTRY_COMPARE_WITH_TIMEOUT(ToolTip(program), QStringLiteral("Журнал: %1").arg(journal), 5000);
      QTRY_COMPARE(program.journal().writer()->waiting(), std::size_t{0});
      WaitForBatches(1);
    }
    const auto records = ReadJournal(journal);
    QVERIFY(ormik::test::SeqWithoutGaps(records));
    QCOMPARE(ormik::test::CountKind(records, "sum_baseline"), 1);  // the file's first sum
    QCOMPARE(ormik::test::CountKind(records, "program_start"), 2);
    // Across both runs, each batch begins where the sum last stood.
    std::optional<double> last;
    int unobserved = 0;
    for (const auto& r : records) {
      const QJsonObject& f = r.fields;
      if (r.kind == QLatin1String("sum_baseline"))
        last = f.value(QLatin1String("sum_kg")).toDouble();
      if (r.kind != QLatin1String("batch")) continue;
      QVERIFY(last);
      QVERIFY2(std::abs(f.value(QLatin1String("sum_before_kg")).toDouble() - *last) < 0.005,
               qPrintable(QStringLiteral("batch %1 begins at %2 kg, the sum stood at %3 kg")
                              .arg(r.seq)
                              .arg(f.value(QLatin1String("sum_before_kg")).toDouble())
                              .arg(*last)));
      last = f.value(QLatin1String("sum_after_kg")).toDouble();
      if (f.value(QLatin1String("unobserved")).toBool()) ++unobserved;
    }
    QCOMPARE(unobserved, 1);
  }

  void aFullDiskThenSpace() {
    const QString folder = dir_.filePath(QStringLiteral("small"));
    SmallDisk disk(folder);
    QString why;
    if (!disk.Mount(1024, &why)) QSKIP(qPrintable(why));
    const QString journal = folder + QStringLiteral("/journal.sqlite");
    QFile filler(folder + QStringLiteral("/filler"));
    {
      ormik::ConsoleApplication program(Options(journal, sim_.link()));
      program.Show();
      QTRY_COMPARE(ToolTip(program), QStringLiteral("Журнал: %1").arg(journal));
      // Whatever space is left goes to the filler: the next commit finds the disk full.
      QVERIFY(filler.open(QIODevice::WriteOnly));
      const QByteArray block(4096, 'f');
      while (filler.write(block) == block.size() && filler.flush()) {
      }
      filler.close();
      QTRY_VERIFY_WITH_TIMEOUT(BoxText(program).startsWith(
                                   QStringLiteral("Журнал: диск заполнен, записи ждут в памяти (")),
                               10000);
      QCOMPARE(ToolTip(program), BoxText(program));
      const double rate = sim_.RequestRate(kRateWindowMs);
      QVERIFY2(rate >= kLeastRate, qPrintable(QString::number(rate)));
      WaitForBatches(2);

      QVERIFY(filler.remove());
      QTRY_COMPARE_WITH_TIMEOUT(ToolTip(program), QStringLiteral("Журнал: %1").arg(journal), 5000);
      WaitForBatches(1);
    }
    CheckJournal(journal, 3);
  }

  void aFileThatIsNoJournal() {
    const QString journal = dir_.filePath(QStringLiteral("garbage.sqlite"));
    QFile garbage(journal);
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    // A database's header over noise: a journal damaged beyond reading, set aside.
    garbage.write(QByteArray("SQLite format 3", 16) + QByteArray("not a journal\n").repeated(1000));
    garbage.close();
    {
      ormik::ConsoleApplication program(Options(journal, sim_.link()));
      program.Show();
      QTRY_VERIFY(
          BoxText(program).contains(QStringLiteral("он перенесён в %1.damaged-").arg(journal)));
      const double rate = sim_.RequestRate(kRateWindowMs);
      QVERIFY2(rate >= kLeastRate, qPrintable(QString::number(rate)));
      WaitForBatches(2);
    }
    CheckJournal(journal, 1);
  }

  // Records whose kind was stored as a blob outside the program are in no tab: the journal
  // panel says how many for as long as the file holds them.
  void recordsChangedOutsideAreCountedAboveTheTabs() {
    const QString journal = dir_.filePath(QStringLiteral("edited.sqlite"));
    {
      ormik::ConsoleApplication program(Options(journal, sim_.link()));
      program.Show();
      WaitForBatches(2);
    }
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "edit");
      db.setDatabaseName(journal);
      QVERIFY(db.open());
      QSqlQuery query(db);
      for (const char* sql : {"DROP TRIGGER records_no_update",
                              "UPDATE records SET kind = CAST(kind AS BLOB) WHERE seq IN (2, 3)"}) {
        QVERIFY2(query.exec(QString::fromLatin1(sql)), qPrintable(query.lastError().text()));
      }
      query.finish();
      db.close();
    }
    QSqlDatabase::removeDatabase("edit");
    ormik::ConsoleApplication program(Options(journal, sim_.link()));
    program.Show();
    const auto note = [&program]() -> QLabel* {
      const auto labels = program.window().findChildren<QLabel*>(QStringLiteral("MisstoredNote"));
      return labels.isEmpty() ? nullptr : labels.first();
    };
    QTRY_VERIFY_WITH_TIMEOUT(note() && !note()->isHidden(), 5000);
    QVERIFY2(note()->text().startsWith(QStringLiteral("В журнале записей, изменённых вне "
                                                      "программы")),
             qPrintable(note()->text()));
    QVERIFY2(note()->text().contains(QStringLiteral(": 2. Проверьте журнал")),
             qPrintable(note()->text()));
  }

  void aSecondConsoleRunsWithoutTheJournal() {
    // The first console is another process, on a simulator of its own.
    SimRig firstSim;
    if (!firstSim.Start(dir_.filePath(QStringLiteral("ttyFIRST")))) QSKIP("no pseudo-terminal");
    const QString journal = dir_.filePath(QStringLiteral("shared.sqlite"));
    ConsoleProcess first;
    QVERIFY(first.Start({"--port", firstSim.link(), "--journal", journal}));
    QTRY_VERIFY_WITH_TIMEOUT(
        QFile::exists(journal + QStringLiteral(".lock")) && ReadJournal(journal).size() >= 1,
        10000);
    {
      ormik::ConsoleApplication second(Options(journal, sim_.link()));
      second.Show();
      const QString busy =
          QStringLiteral("Журнал %1 уже ведёт другая консоль: эта работает без журнала")
              .arg(journal);
      QTRY_COMPARE(BoxText(second), busy);
      QCOMPARE(ToolTip(second), busy);
      const double rate = sim_.RequestRate(kRateWindowMs);
      QVERIFY2(rate >= kLeastRate, qPrintable(QString::number(rate)));
    }
    QVERIFY(first.Terminate(5000));
    for (const auto& r : ReadJournal(journal)) {
      QVERIFY2(!r.fields.value(QLatin1String("port")).toString().contains(sim_.link()),
               "the second console wrote into the first one's journal");
    }
  }
};

QTEST_MAIN(TstJournalFaults)
#include "tst_journalfaults.moc"

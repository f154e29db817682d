// The journal inside the program: what it records of the program and the link, and what
// the window says about it.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include "ConsoleApplication.h"
#include "StoredJournal.h"
#include "JournalStore.h"

using ormik::test::ReadJournal;

namespace {

QStringList Kinds(const std::vector<ormik::test::StoredRecord>& records) {
  QStringList kinds;
  for (const auto& r : records) kinds << r.kind;
  return kinds;
}

// The journal's line of a tooltip that also tells how to choose the port.
QString JournalLine(const QString& toolTip) {
  for (const QString& line : toolTip.split(QLatin1Char('\n'))) {
    if (line.startsWith(QStringLiteral("Журнал"))) return line;
  }
  return QString();
}

QLabel* Panel0(QMainWindow& window) {
  const auto labels = window.statusBar()->findChildren<QLabel*>(QStringLiteral("StatusPanel0"));
  return labels.isEmpty() ? nullptr : labels.first();
}

}  // namespace

class TstJournalProgram : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString journal_;
  QString port_;

  ormik::ConsoleOptions Options(bool keep = true) {
    ormik::ConsoleOptions options;
    options.port = port_.toStdString();
    options.frameGapMs = 25;
    options.keepJournal = keep;
    options.journalPath = keep ? journal_.toStdString() : std::string();
    return options;
  }

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    journal_ = dir_.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentTestFunction()));
    port_ = dir_.filePath(QStringLiteral("ttyUSB7"));  // no such device
  }

  void recordsTheStartTheLinkAndTheCleanStop() {
    {
      ormik::ConsoleApplication program(Options());
      program.Show();
      QLabel* panel = Panel0(program.window());
      QVERIFY(panel);
      QTRY_COMPARE(JournalLine(panel->toolTip()), QStringLiteral("Журнал: %1").arg(journal_));
      QTRY_VERIFY(program.journal().writer()->lastCommittedSeq() >= 2);
      QVERIFY(!program.journalView().openBox());  // a journal that works is not announced
    }
    auto records = ReadJournal(journal_);
    // Between them, the console's own alarm: the first request cannot be written.
    QCOMPARE(Kinds(records).first(), QStringLiteral("program_start"));
    QCOMPARE(Kinds(records).last(), QStringLiteral("program_stop"));
    QCOMPARE(Kinds(records).count(QStringLiteral("program_start")), 1);
    QCOMPARE(records[0].fields.value("port").toString(), port_);
    QCOMPARE(records[0].fields.value("journal").toString(), journal_);
    QCOMPARE(records[0].fields.value("version").toString(), QStringLiteral(ORMIK_VERSION));
    QCOMPARE(records[1].fields.value("state").toString(), QStringLiteral("no_device"));
    QCOMPARE(records[1].fields.value("text").toString(),
             QStringLiteral("Порт %1: нет устройства").arg(port_));

    const int firstRun = static_cast<int>(records.size());
    { ormik::ConsoleApplication again(Options()); }
    records = ReadJournal(journal_);
    // A clean stop before: no unclean_stop now.
    QCOMPARE(Kinds(records).mid(firstRun), (QStringList{"program_start", "program_stop"}));
    QVERIFY(ormik::test::SeqWithoutGaps(records));
  }

  void aRunThatEndedUncleanlyIsRecordedAtTheNextStart() {
    {
      ormik::JournalStore store(journal_, QStringLiteral("earlier"));
      QVERIFY(store.Open().ok);
      ormik::JournalRecord start;
      start.at = {1765774800000, 10800};
      start.kind = "program_start";
      std::vector<ormik::JournalRecord> records{start};
      ormik::JournalFault fault;
      QVERIFY(store.Append(records, fault));
    }
    { ormik::ConsoleApplication program(Options()); }
    const auto records = ReadJournal(journal_);
    QCOMPARE(Kinds(records).mid(0, 3),
             (QStringList{"program_start", "unclean_stop", "program_start"}));
    QCOMPARE(records[1].fields.value("last_seq").toInteger(), 1);
    QCOMPARE(records[1].fields.value("last_at").toString(),
             QStringLiteral("2025-12-15T08:00:00.000+03:00"));
  }

  void aDamagedFileIsSetAsideAndTheWindowSaysWhere() {
    QFile garbage(journal_);
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(10000, '#'));
    garbage.close();
    ormik::ConsoleApplication program(Options());
    program.Show();
    QTRY_VERIFY(program.journalView().openBox());
    const QString text = program.journalView().openBox()->text();
    QVERIFY2(
        text.startsWith(
            QStringLiteral("Журнал %1 не является базой данных; он перенесён в ").arg(journal_)),
        qPrintable(text));
    const QString aside =
        text.section(QStringLiteral("перенесён в "), 1).section(QLatin1Char(','), 0, 0);
    QVERIFY2(QFile::exists(aside), qPrintable(aside));
    QCOMPARE(program.journalView().openBox()->windowModality(), Qt::NonModal);
  }

  void aJournalKeptByAnotherConsoleLeavesThisOneWithout() {
    ormik::JournalStore other(journal_, QStringLiteral("other console"));
    QVERIFY(other.Open().ok);
    ormik::ConsoleApplication program(Options());
    program.Show();
    const QString busy =
        QStringLiteral("Журнал %1 уже ведёт другая консоль: эта работает без журнала")
            .arg(journal_);
    QTRY_VERIFY(program.journalView().openBox());
    QCOMPARE(program.journalView().openBox()->text(), busy);
    QCOMPARE(JournalLine(Panel0(program.window())->toolTip()), busy);
    // The console goes on: its first request finds no device.
    QTRY_COMPARE(Panel0(program.window())->text(),
                 QStringLiteral("Порт %1: нет устройства").arg(port_));
  }

  void noJournalMeansNoFile() {
    {
      ormik::ConsoleApplication program(Options(false));
      program.Show();
      QCOMPARE(JournalLine(Panel0(program.window())->toolTip()),
               QStringLiteral("Журнал не ведётся"));
      QVERIFY(!program.journal().enabled());
      QTest::qWait(300);
    }
    QVERIFY(!QFile::exists(journal_));
  }
};

QTEST_MAIN(TstJournalProgram)
#include "tst_journalprogram.moc"

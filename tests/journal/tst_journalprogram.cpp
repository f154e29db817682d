// The journal inside the program: what it records of the program and the link, and what
// the window says about it.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "ConsoleApplication.h"
#include "JournalStore.h"
#include "OrdersDialog.h"
#include "StoredJournal.h"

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

// The console's own faults in the alarm list.
QStringList ConsoleFaults(ormik::ConsoleApplication& program) {
  QStringList texts;
  for (const ormik::AlarmEntry& e : program.alarms().entries()) {
    if (e.console) texts << QString::fromStdString(e.text);
  }
  return texts;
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

  // The orders folder beside the journal: an order dropped in its inbox waits in the
  // "Заказы" dialog; with no controller answering it does not start, by itself or by a
  // click, and the dialog says why. Nothing of it is journaled.
  void anOrderWaitsAndIsNotStartedWithoutTheController() {
    const QString orders = dir_.filePath(QStringLiteral("orders"));
    ormik::ConsoleOptions options = Options();
    options.ordersDir = orders.toStdString();
    {
      ormik::ConsoleApplication program(options);
      program.Show();
      QVERIFY(program.orders());
      QTRY_VERIFY(QFileInfo::exists(orders + "/inbox"));
      QFile order(orders + "/inbox/.o.tmp");
      QVERIFY(order.open(QIODevice::WriteOnly));
      order.write(R"({"id":"O-1","product":"Смесь","lot":"L-1","dose_kg":12,"batches":2,)"
                  R"("tolerance_kg":0.05,"autostart":true})");
      order.close();
      QVERIFY(QFile::rename(order.fileName(), orders + "/inbox/o.json"));
      ormik::OrdersDialog dialog(*program.orders());
      QTRY_COMPARE_WITH_TIMEOUT(dialog.waitingTable().rowCount(), 1, 15000);
      QCOMPARE(dialog.waitingTable().item(0, 0)->text(), QStringLiteral("O-1"));
      QCOMPARE(dialog.runningLine().text(), QStringLiteral("Заказ не идёт."));
      QVERIFY(!dialog.closeButton().isEnabled());
      QTRY_VERIFY(program.journal().ordersReady());  // the journal has been read back
      dialog.waitingTable().selectRow(0);
      QVERIFY(dialog.startButton().isEnabled());
      dialog.startButton().click();
      QCOMPARE(dialog.answerLine().text(),
               QStringLiteral("Заказ не начат: нет связи с контроллером"));
      QVERIFY(!program.journal().runningOrder());
      QTRY_VERIFY(program.journal().writer()->lastCommittedSeq() >= 2);
    }
    QVERIFY(!Kinds(ReadJournal(journal_)).contains(QStringLiteral("order_start")));
    QVERIFY(QFileInfo::exists(orders + "/inbox/o.json"));
  }

  // An order file the inbox cannot take never shows as waiting: it is moved to rejected/,
  // the journal says which and why, and so does the "Заказы" dialog, so that nobody waits
  // for it.
  void aRejectedOrderFileIsJournaledAndShown() {
    const QString orders = dir_.filePath(QStringLiteral("rejecting"));
    ormik::ConsoleOptions options = Options();
    options.ordersDir = orders.toStdString();
    {
      ormik::ConsoleApplication program(options);
      program.Show();
      QVERIFY(program.orders());
      QTRY_VERIFY(program.journal().ordersReady());
      QTRY_VERIFY(QFileInfo::exists(orders + "/inbox"));
      QFile order(orders + "/inbox/.bad.tmp");
      QVERIFY(order.open(QIODevice::WriteOnly));
      order.write(R"({"id":"O-2","product":"Смесь","lot":"L-1","dose_kg":-1,"batches":2,)"
                  R"("tolerance_kg":0.05})");
      order.close();
      QVERIFY(QFile::rename(order.fileName(), orders + "/inbox/bad.json"));
      ormik::OrdersDialog dialog(*program.orders());
      auto* rejected = dialog.findChild<QLabel*>(QStringLiteral("OrdersRejected"));
      QVERIFY(rejected);
      QTRY_COMPARE_WITH_TIMEOUT(rejected->text(),
                                QStringLiteral("Не приняты (перенесены в rejected/): bad.json — "
                                               "поле «dose_kg» должно быть числом больше 0"),
                                15000);
      QCOMPARE(dialog.waitingTable().rowCount(), 0);
      QVERIFY(QFileInfo::exists(orders + "/rejected/bad.json"));
      QTRY_VERIFY(program.journal().writer()->lastCommittedSeq() >= 3);
    }
    const auto records = ReadJournal(journal_);
    const auto found = std::find_if(records.begin(), records.end(), [](const auto& r) {
      return r.kind == QStringLiteral("order_rejected");
    });
    QVERIFY(found != records.end());
    QCOMPARE(found->fields.value(QStringLiteral("file")).toString(), QStringLiteral("bad.json"));
    QCOMPARE(found->fields.value(QStringLiteral("reason")).toString(),
             QStringLiteral("поле «dose_kg» должно быть числом больше 0"));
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

  // The journal opens on the writer's thread, the port switch too: the first reading on each
  // port is measured from that port's own last sum once the file has told it, so another
  // scale's sum is never a batch, and what was dosed while the console was away is one
  // batch flagged as not observed.
  void eachPortsFirstReadingIsMeasuredFromItsOwnLastSum() {
    const auto feed = [](ormik::JournalService& journal, double sum, double total) {
      ormik::ConsoleEvent event;
      event.kind = ormik::ConsoleEventKind::SumRead;
      event.value = sum;
      journal.events()->Report(event);
      event.kind = ormik::ConsoleEventKind::TotalRead;
      event.value = total;
      journal.events()->Report(event);
    };
    const QString other = dir_.filePath(QStringLiteral("ttyUSB8"));
    {
      ormik::ConsoleApplication program(Options());
      ormik::JournalService& journal = program.journal();
      feed(journal, 100.0, 1.0);  // before the file has told anything
      feed(journal, 150.0, 1.05);
      journal.SwitchPort(other);
      feed(journal, 1490.0, 7.0);  // the other scale's controller
      feed(journal, 1500.0, 7.01);
      QTRY_VERIFY(journal.writer()->lastCommittedSeq() >= 8);
    }
    {
      ormik::ConsoleOptions options = Options();
      options.port = other.toStdString();
      ormik::ConsoleApplication program(options);
      feed(program.journal(), 1620.0, 7.13);  // dosed while the console was closed
    }
    QStringList batches;
    for (const auto& r : ReadJournal(journal_)) {
      if (r.kind == "batch" || r.kind == "sum_baseline") {
        batches << QStringLiteral("%1 %2 %3 %4")
                       .arg(r.kind, r.fields.value("sum_before_kg").toVariant().toString(),
                            r.fields.value(r.kind == "batch" ? "sum_after_kg" : "sum_kg")
                                .toVariant()
                                .toString(),
                            r.fields.value("unobserved").toBool() ? "unobserved" : "seen");
      }
    }
    QCOMPARE(batches,
             (QStringList{"sum_baseline  100 seen", "batch 100 150 seen", "sum_baseline  1490 seen",
                          "batch 1490 1500 seen", "batch 1500 1620 unobserved"}));
  }

  void aDamagedFileIsSetAsideAndTheWindowSaysWhere() {
    QFile garbage(journal_);
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray("SQLite format 3", 16) + QByteArray(10000, '#'));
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
    // Its records go nowhere: the alarm list says so too.
    QTRY_COMPARE(ConsoleFaults(program), QStringList{busy});
    // The console goes on: its first request finds no device.
    QTRY_COMPARE(Panel0(program.window())->text(),
                 QStringLiteral("Порт %1: нет устройства").arg(port_));
  }

  // A journal the console may not write is told at once, in the status and in the alarm
  // list, where it stays until writing works: here a link someone put at the path, which
  // is refused, its target left as it was.
  void aJournalThatCannotBeWrittenStandsInTheAlarmList() {
    const QString victim = dir_.filePath(QStringLiteral("report.txt"));
    QFile report(victim);
    QVERIFY(report.open(QIODevice::WriteOnly));
    report.write("Отчёт смены\n");
    report.close();
    QVERIFY(QFile::link(victim, journal_));
    {
      ormik::ConsoleApplication program(Options());
      program.Show();
      QTRY_VERIFY(JournalLine(Panel0(program.window())->toolTip())
                      .contains(QStringLiteral("символическая ссылка")));
      const QString line = JournalLine(Panel0(program.window())->toolTip());
      QTRY_COMPARE(ConsoleFaults(program), QStringList{line});
      QCOMPARE(program.alarms().entries().back().state, ormik::AlarmState::Unacknowledged);
      // It does not sound: the bell is the controller's alarms'.
      QVERIFY(!program.alarms().Silenced());
      // Acknowledged, it stays listed while it stands; nothing is recorded of it.
      const auto done = program.alarms().AcknowledgeAll();
      QCOMPARE(done.size(), std::size_t{1});
      QVERIFY(done[0].console);
      QCOMPARE(ConsoleFaults(program), QStringList{line});
    }
    QFile untouched(victim);
    QVERIFY(untouched.open(QIODevice::ReadOnly));
    QCOMPARE(untouched.readAll(), QByteArray("Отчёт смены\n"));
    QVERIFY(QFileInfo(journal_).isSymLink());
  }

  void noJournalMeansNoFile() {
    {
      ormik::ConsoleApplication program(Options(false));
      program.Show();
      QCOMPARE(JournalLine(Panel0(program.window())->toolTip()),
               QStringLiteral("Журнал не ведётся"));
      QVERIFY(!program.journal().enabled());
      // The first request cannot be written: an alarm that a kept journal would record.
      QTRY_VERIFY(program.alarms().HasUnacknowledged());
    }
    QVERIFY(!QFile::exists(journal_));
  }
};

QTEST_MAIN(TstJournalProgram)
#include "tst_journalprogram.moc"

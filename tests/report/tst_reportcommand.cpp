// ormik-console --report as the shift master runs it: arguments, exit status, and the PDF
// of the fixture's day shift read back as text.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "JournalFixture.h"
#include "JournalStore.h"
#include "ProgramRun.h"

namespace {

// The fixture's shift: its numbers are worked out by hand in JournalFixture.h.
const QStringList kShift{"--from", "2026-12-15 08:00", "--to", "2026-12-15 20:00"};

}  // namespace

class TstReportCommand : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString journal_;

  // Runs the console with no display: the report must not need one.
  ormik::test::ProgramRun Run(const QStringList& args) {
    return ormik::test::RunHeadless(QStringLiteral(ORMIK_CONSOLE_PATH), args,
                                    dir_.filePath(QStringLiteral("home")));
  }

  QString PdfText(const QString& pdf) {
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(30000);
    return QString::fromUtf8(text.readAllStandardOutput());
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    journal_ = dir_.filePath(QStringLiteral("journal-ttyUSB0.sqlite"));
    QVERIFY(ormik::test::WriteShiftJournal(journal_, ormik::test::DefaultShift()));
  }

  void aMissingJournalGivesOne() {
    const QString out = dir_.filePath(QStringLiteral("none.pdf"));
    const auto console = Run(
        QStringList{"--report", "--journal", dir_.filePath("none.sqlite"), "--out", out} + kShift);
    QCOMPARE(console.exitCode, 1);
    QVERIFY(!QFile::exists(out));
  }

  void theDayShiftsReportHoldsItsSums() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
      QSKIP("pdftotext (poppler-utils) is not installed");
    }
    const QString pdf = dir_.filePath(QStringLiteral("shift.pdf"));
    const auto console = Run(QStringList{"--report", "--journal", journal_, "--out", pdf} + kShift);
    QCOMPARE(console.exitCode, 0);
    const QString text = PdfText(pdf);
    // Simplified: one space between words, so the layout's column gaps do not matter.
    const QString flat = text.simplified();
    QVERIFY2(flat.contains(QStringLiteral("Весы: ОРМИК, ttyUSB0")), qPrintable(text));
    QVERIFY(flat.contains(QStringLiteral("Период: 15.12.2026 08:00 — 15.12.2026 20:00")));
    QVERIFY(flat.contains(QStringLiteral("Смена: Дневная смена")));
    QVERIFY2(flat.contains(QStringLiteral("Всего за период: 288,200 кг (0,288 т)")),
             qPrintable(text));
    QVERIFY(flat.contains(QStringLiteral("Сдал:")) && flat.contains(QStringLiteral("Принял:")));
    // By Доза: count, total, mean, minimum, maximum, mean deviation.
    QVERIFY2(flat.contains(QStringLiteral("10.00 24 240,120 10,005 9,970 10,050 +0,005 (+0,05 %)")),
             qPrintable(text));
    QVERIFY(flat.contains(QStringLiteral("12.00 4 48,080 12,020 11,900 12,100 +0,020 (+0,17 %)")));
    // In total: 28 batches, 288.20 kg; the two before and after the shift left out.
    QVERIFY(flat.contains(QStringLiteral("Итого 28 288,200 10,293 9,970 12,100")));
    // Alarms by code: episodes and time within the shift.
    QVERIFY2(flat.contains(QStringLiteral("3 Не открыта ВЫПУСКНАЯ заслонка 2 0:05:30")),
             qPrintable(text));
    QVERIFY(flat.contains(QStringLiteral("8 ОШИБКА при ПРИЕМЕ 2 0:01:45")));
    QVERIFY(flat.contains(QStringLiteral("Итого 4 0:07:15")));
    // The operator's actions.
    QVERIFY(flat.contains(QStringLiteral("15.12.2026 08:05:00 Команда «Пуск»")));
    QVERIFY(flat.contains(QStringLiteral("15.12.2026 16:10:00 Доза: 10.00 → 1200")));
    QVERIFY(flat.contains(QStringLiteral("15.12.2026 19:50:00 Команда «Стоп»")));
    QVERIFY(flat.contains(QStringLiteral("Не является документом для коммерческого учёта")));
    QVERIFY(flat.contains(QStringLiteral("ПО: 1.0, контрольная сумма не записана")));
    QVERIFY(flat.contains(QStringLiteral("Счётчик событий: 1")));
    QVERIFY(flat.contains(QStringLiteral("Страница 1 из 1")));
  }

  void aLongReportNumbersItsPages() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
      QSKIP("pdftotext (poppler-utils) is not installed");
    }
    const QString journal = dir_.filePath(QStringLiteral("long.sqlite"));
    QVERIFY(ormik::test::WriteShiftJournal(journal, ormik::test::DefaultShift()));
    {
      // Sixty parameter writes in the shift: the actions run onto a second page.
      ormik::JournalStore store(journal, QStringLiteral("long"));
      QVERIFY(store.Open().ok);
      std::vector<ormik::JournalRecord> writes;
      const auto shift = ormik::test::DefaultShift();
      for (int i = 0; i < 60; ++i) {
        writes.push_back({0,
                          {shift.startMs + 3600000 + i * 60000, shift.offsetS},
                          "param_write",
                          {{"name", std::string("Остаток")},
                           {"before", std::string("1.50")},
                           {"field", std::string("       150")}},
                          {}});
      }
      ormik::JournalFault fault;
      QVERIFY(store.Append(writes, fault));
    }
    const QString pdf = dir_.filePath(QStringLiteral("long.pdf"));
    const auto console = Run(QStringList{"--report", "--journal", journal, "--out", pdf} + kShift);
    QCOMPARE(console.exitCode, 0);
    const QString text = PdfText(pdf);
    // Every page has its footer and its number out of the whole.
    const QRegularExpressionMatch of =
        QRegularExpression(QStringLiteral("Страница 1 из (\\d+)")).match(text);
    QVERIFY(of.hasMatch());
    const int pages = of.captured(1).toInt();
    QVERIFY(pages >= 2);
    QCOMPARE(text.count(QStringLiteral("Не является документом для коммерческого учёта")), pages);
    for (int page = 1; page <= pages; ++page) {
      QVERIFY(text.contains(QStringLiteral("Страница %1 из %2").arg(page).arg(pages)));
    }
    QCOMPARE(text.count(QStringLiteral("Остаток: 1.50 → 150")), 60);
  }
};

QTEST_GUILESS_MAIN(TstReportCommand)
#include "tst_reportcommand.moc"

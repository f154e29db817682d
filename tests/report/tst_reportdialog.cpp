// "Отчёт за смену…": the period presets, and the PDF made from the dialog.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "JournalFixture.h"
#include "ShiftReportDialog.h"

using namespace ormik;

class TstReportDialog : public QObject {
  Q_OBJECT

 private slots:
  void presets_data() {
    QTest::addColumn<int>("preset");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    const QDate d(2026, 12, 31);
    QTest::newRow("day shift") << int(ReportPreset::DayShift) << d << QDateTime(d, QTime(8, 0))
                               << QDateTime(d, QTime(20, 0));
    QTest::newRow("night shift into the new year")
        << int(ReportPreset::NightShift) << d << QDateTime(d, QTime(20, 0))
        << QDateTime(QDate(2027, 1, 1), QTime(8, 0));
    QTest::newRow("a day") << int(ReportPreset::Day) << QDate(2028, 2, 28)
                           << QDateTime(QDate(2028, 2, 28), QTime(0, 0))
                           << QDateTime(QDate(2028, 2, 29), QTime(0, 0));
  }
  void presets() {
    QFETCH(int, preset);
    QFETCH(QDate, day);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    const auto period = PresetPeriod(static_cast<ReportPreset>(preset), day);
    QCOMPARE(period.first, from);
    QCOMPARE(period.second, to);
    ShiftReportDialog dialog(QStringLiteral("/nonexistent/journal.sqlite"));
    dialog.setPreset(static_cast<ReportPreset>(preset), day);
    QCOMPARE(dialog.period().first, from);
    QCOMPARE(dialog.period().second, to);
  }

  void writesThePdfOfTheChosenPeriod() {
    QTemporaryDir dir;
    const QString journal = dir.filePath(QStringLiteral("journal-COM1.sqlite"));
    QVERIFY(test::WriteShiftJournal(journal, test::DefaultShift()));
    ShiftReportDialog dialog(journal);
    dialog.setPreset(ReportPreset::DayShift, QDate(2026, 12, 15));
    const QString pdf = dir.filePath(QStringLiteral("shift.pdf"));
    QString error;
    QVERIFY2(dialog.writePdf(pdf, &error), qPrintable(error));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    QVERIFY(file.size() > 5000);
  }

  void aMissingJournalIsSaidNotWritten() {
    QTemporaryDir dir;
    ShiftReportDialog dialog(dir.filePath(QStringLiteral("none.sqlite")));
    QString error;
    QVERIFY(!dialog.writePdf(dir.filePath(QStringLiteral("x.pdf")), &error));
    QVERIFY(error.contains(QStringLiteral("журнал не найден")));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.pdf"))));
  }
};

QTEST_MAIN(TstReportDialog)
#include "tst_reportdialog.moc"

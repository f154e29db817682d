// "Отчёт за смену…": the period presets, and the PDF made from the dialog.
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "JournalFixture.h"
#include "ShiftReportDialog.h"

using namespace ormik;

// The slots drive the dialog without exec(): they set its period, press its buttons and read its
// widgets directly, so no modal loop holds up a test.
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
    // A night shift belongs to the day it begins on: asked for 31 December 2026, it runs from
    // 20:00 that day to 08:00 on 1 January 2027, so the end must roll over both month and year.
    QTest::newRow("night shift into the new year")
        << int(ReportPreset::NightShift) << d << QDateTime(d, QTime(20, 0))
        << QDateTime(QDate(2027, 1, 1), QTime(8, 0));
    // A day ends at the next midnight, not at its own last second. 2028 is a leap year, so the day
    // after 28 February is the 29th and not 1 March.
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
    // The same period is expected twice, from the free function and from the dialog's own fields.
    // The journal path does not exist, so neither building the dialog nor choosing a preset may
    // depend on a readable journal.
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
    // The header alone would also pass for a document with nothing drawn in it; the lower bound on
    // the size asks for real content.
    QVERIFY(file.size() > 5000);
  }

  // A period that ends before it starts is refused at once: no file is asked for.
  void aReversedPeriodIsRefusedBeforeAFileIsChosen() {
    ShiftReportDialog dialog(QStringLiteral("/nonexistent/journal.sqlite"));
    dialog.show();
    auto* preset = dialog.findChild<QComboBox*>();
    preset->setCurrentIndex(preset->findData(int(ReportPreset::Custom)));
    QList<QDateTimeEdit*> ends;
    for (QDateTimeEdit* edit : dialog.findChildren<QDateTimeEdit*>()) {
      // findChildren also returns subclasses such as QDateEdit, so the exact class name is
      // compared to keep only the two ends of a custom period.
      if (QLatin1String(edit->metaObject()->className()) == QLatin1String("QDateTimeEdit")) {
        ends << edit;
      }
    }
    QCOMPARE(ends.size(), 2);
    // The first field found is taken as the start and the second as the end. 20:00 to 08:00 on the
    // same date is therefore twelve hours backwards.
    ends[0]->setDateTime(QDateTime(QDate(2026, 12, 15), QTime(20, 0)));
    ends[1]->setDateTime(QDateTime(QDate(2026, 12, 15), QTime(8, 0)));
    bool fileAsked = false;
    // Were a file dialog opened, it would block the click: note it and close it.
    QTimer watch;
    // A modal file dialog runs its own event loop inside click(), and the timer still fires there.
    // Without the reject() the test would hang instead of failing.
    connect(&watch, &QTimer::timeout, this, [&fileAsked] {
      if (auto* asked = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        fileAsked = true;
        asked->reject();
      }
    });
    watch.start(50);
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
      if (button->text() == QStringLiteral("PDF…") || button->text() == QStringLiteral("Печать…")) {
        button->click();
      }
    }
    QVERIFY(!fileAsked);
    bool said = false;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
      said = said || label->text() == QStringLiteral("Конец периода должен быть позже начала");
    }
    QVERIFY(said);
    // Opened again, the dialog starts clean.
    dialog.startClean();
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
      // Labels that wrap must be empty after startClean(), so the refusal shown above may not
      // survive it; captions without word wrap may keep their text.
      if (label->wordWrap()) QVERIFY2(label->text().isEmpty(), qPrintable(label->text()));
    }
  }

  // Сутки chosen is today's; opened again, the dialog is on the shift that is on now.
  void choosingADayMeansTodayAndReopeningStartsOnTheShift() {
    ShiftReportDialog dialog(QStringLiteral("/nonexistent/journal.sqlite"));
    dialog.setPreset(ReportPreset::DayShift, QDate(2025, 3, 1));
    auto* preset = dialog.findChild<QComboBox*>();
    preset->setCurrentIndex(preset->findData(int(ReportPreset::Day)));
    // setCurrentIndex() does not emit activated(), which Qt sends for a choice made by the user,
    // so the test emits it by hand. The day must then be today's and not the 2025 date set before.
    emit preset->activated(preset->currentIndex());
    QCOMPARE(dialog.period().first, QDateTime(QDate::currentDate(), QTime(0, 0)));

    dialog.setPreset(ReportPreset::Custom, QDate(2025, 3, 1));
    dialog.startClean();
    const QTime now = QTime::currentTime();
    // The day shift takes in 08:00 and leaves out 20:00: at 20:00 sharp, or at 03:00, the night
    // shift is expected.
    const bool day = now >= QTime(8, 0) && now < QTime(20, 0);
    QCOMPARE(preset->currentData().toInt(),
             int(day ? ReportPreset::DayShift : ReportPreset::NightShift));
  }

  void aMissingJournalIsSaidNotWritten() {
    QTemporaryDir dir;
    ShiftReportDialog dialog(dir.filePath(QStringLiteral("none.sqlite")));
    QString error;
    // A failed write must do three things: return false, give the reason in the error text and
    // leave no file at the target path.
    QVERIFY(!dialog.writePdf(dir.filePath(QStringLiteral("x.pdf")), &error));
    QVERIFY(error.contains(QStringLiteral("журнал не найден")));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.pdf"))));
  }
};

QTEST_MAIN(TstReportDialog)
#include "tst_reportdialog.moc"

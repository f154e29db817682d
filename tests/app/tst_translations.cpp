// Qt's own dialogs speak Russian whatever LANG says: this test runs under LANG=C.UTF-8.
#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>

#include "QtTranslations.h"

class TstTranslations : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the other tests. What it installs serves all of them, and if a check fails
  // here Qt Test skips the rest.
  void initTestCase() {
    // The premise: the environment asks for no Russian.
    QCOMPARE(qgetenv("LANG"), QByteArray("C.UTF-8"));
    QVERIFY(QLocale::system().language() != QLocale::Russian);
    QString error;
    QVERIFY2(ormik::InstallRussianQtTranslations(&error), qPrintable(error));
  }

  void standardButtons_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << "&Отмена";
    QTest::newRow("Close") << int(QDialogButtonBox::Close) << "&Закрыть";
    QTest::newRow("Yes") << int(QDialogButtonBox::Yes) << "&Да";
    QTest::newRow("No") << int(QDialogButtonBox::No) << "&Нет";
    QTest::newRow("Save") << int(QDialogButtonBox::Save) << "&Сохранить";
  }
  void standardButtons() {
    QFETCH(int, button);
    QFETCH(QString, text);
    // Built after the translation is installed, since the button gets its text when it is made.
    QDialogButtonBox box(static_cast<QDialogButtonBox::StandardButton>(button));
    const QString shown = box.button(static_cast<QDialogButtonBox::StandardButton>(button))->text();
    // Some catalogues mark the accelerator, some do not.
    QCOMPARE(QString(shown).remove(QLatin1Char('&')), QString(text).remove(QLatin1Char('&')));
  }

  void theFileDialogAndTheCalendar() {
    QFileDialog dialog(nullptr, QString(), QDir::tempPath());
    // Qt's own widgets are needed: with a native dialog there would be no button box for
    // findChild() to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Puts the dialog in save mode, so that its box has a Save button; in open mode button() would
    // return null.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const auto* save = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save);
    QVERIFY(save);
    QCOMPARE(QString(save->text()).remove(QLatin1Char('&')), QStringLiteral("Сохранить"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "File &name:").remove(QLatin1Char('&')),
             QStringLiteral("Имя файла:"));
    QCalendarWidget calendar;
    // The calendar is given no locale here, so it shows the application's default one.
    QCOMPARE(calendar.locale().language(), QLocale::Russian);
    QCOMPARE(calendar.locale().standaloneMonthName(12).toLower(), QStringLiteral("декабрь"));
  }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TstTranslations)
#include "tst_translations.moc"

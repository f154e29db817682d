// The side area's operator actions in the real program, offscreen: "Отчёт за смену…" and
// Ctrl+R open the report dialog from the main window and from the F2 window, the dialog
// makes a PDF and prints; the alarm list shows the console's own alarm and "Квитировать"
// acknowledges it with the operator's login, the banner standing on.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "AlarmListPanel.h"
#include "ConsoleApplication.h"
#include "ConsoleTicks.h"
#include "JournalReader.h"
#include "PortChooserDialog.h"
#include "ShiftReportDialog.h"
#include "SideArea.h"
#include "SideAreaPlacement.h"
#include "StoredJournal.h"
#include "SystemOperatorIdentity.h"

namespace {

ormik::ShiftReportDialog* VisibleReportDialog(QWidget& window) {
  auto* dialog = window.findChild<ormik::ShiftReportDialog*>();
  return dialog && dialog->isVisible() ? dialog : nullptr;
}

bool AnyMessageBoxShown() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMessageBox*>(w) && w->isVisible()) return true;
  }
  return false;
}

}  // namespace

class TstOperatorViews : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  ormik::ConsoleOptions Options() {
    ormik::ConsoleOptions options;
    options.port = dir_.filePath(QStringLiteral("ttyUSB7")).toStdString();  // no such device
    options.keepJournal = true;
    options.journalPath =
        dir_.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentDataTag()).replace(' ', '-'))
            .toStdString();
    return options;
  }

  // The window beside the form (wide) or narrow with the side area in its own window (F2);
  // returns the window the operator acts in.
  QWidget* Place(ormik::ConsoleApplication& program, bool ownWindow) {
    QMainWindow& window = program.window();
    window.showNormal();
    window.resize(ownWindow ? 800 : 1280, 900);
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) return nullptr;
    ormik::SideArea* side = program.views().sideArea();
    if (!ownWindow) return side->isVisible() ? &window : nullptr;
    QTest::keyClick(&window, Qt::Key_F2);
    QWidget* own = side->window();
    if (own == &window || !own->isVisible()) return nullptr;
    own->activateWindow();
    return QTest::qWaitForWindowActive(own) ? own : nullptr;
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    // The port chooser saves its choice: into this test's own settings file.
    qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", dir_.filePath(QStringLiteral("sys")).toLocal8Bit());
  }

  void reportOpensFromEveryWindow_data() {
    QTest::addColumn<bool>("ownWindow");
    QTest::addColumn<bool>("byKey");
    QTest::newRow("button beside the form") << false << false;
    QTest::newRow("button in the F2 window") << true << false;
    QTest::newRow("Ctrl+R in the main window") << false << true;
    QTest::newRow("Ctrl+R in the F2 window") << true << true;
  }
  void reportOpensFromEveryWindow() {
    QFETCH(bool, ownWindow);
    QFETCH(bool, byKey);
    ormik::ConsoleApplication program(Options());
    QWidget* where = Place(program, ownWindow);
    QVERIFY(where);
    if (byKey) {
      QTest::keyClick(where, Qt::Key_R, Qt::ControlModifier);
    } else {
      auto* button = where->findChild<QPushButton*>(QStringLiteral("ShiftReportButton"));
      QVERIFY(button && button->isVisible());
      QTest::mouseClick(button, Qt::LeftButton);
    }
    ormik::ShiftReportDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = VisibleReportDialog(program.window())));
    QVERIFY(!AnyMessageBoxShown());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Отчёт за смену"));

    // Asked again, the same dialog comes up, not a second one.
    dialog->hide();
    QTest::keyClick(where, Qt::Key_R, Qt::ControlModifier);
    QTRY_VERIFY(VisibleReportDialog(program.window()) == dialog);
    QCOMPARE(program.window().findChildren<ormik::ShiftReportDialog*>().size(), 1);

    // It makes the PDF and prints (on a printer that writes PDF).
    QTRY_VERIFY(program.journal().writer()->lastCommittedSeq() >= 1);
    dialog->setPreset(ormik::ReportPreset::Day, QDate::currentDate());
    QString error;
    const QString pdf = dir_.filePath(QStringLiteral("report.pdf"));
    QVERIFY2(dialog->writePdf(pdf, &error), qPrintable(error));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = dir_.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(printed);
    QVERIFY2(dialog->printOn(printer, &error), qPrintable(error));
    for (const QString& path : {pdf, printed}) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadOnly));
      QCOMPARE(file.read(5), QByteArray("%PDF-"));
    }
  }

  void acknowledgeIsRecordedWithTheLogin() {
    const ormik::ConsoleOptions options = Options();
    const QString journal = QString::fromStdString(options.journalPath);
    {
      ormik::ConsoleApplication program(options);
      program.Show();  // polling starts
      QVERIFY(Place(program, false));
      // The device is missing: the console's own alarm 9 stands.
      auto* list = program.window().findChild<QTreeWidget*>(QStringLiteral("AlarmList"));
      QVERIFY(list);
      QTRY_COMPARE(list->topLevelItemCount(), 1);
      QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("9"));
      QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("не квитирована"));
      // The list is written in the font of the journal's tabs beside it.
      auto* tab = program.window().findChild<QTableView*>();
      QVERIFY(tab);
      QFont rowFont = list->topLevelItem(0)->font(1);
      rowFont.setBold(false);
      QCOMPARE(rowFont, tab->font());
      QCOMPARE(list->header()->font(), tab->horizontalHeader()->font());
      auto* acknowledge =
          program.window().findChild<QPushButton*>(QStringLiteral("AcknowledgeButton"));
      QVERIFY(acknowledge->isEnabled());
      QTest::mouseClick(acknowledge, Qt::LeftButton);
      QTRY_COMPARE(list->topLevelItem(0)->text(3), QStringLiteral("квитирована"));
      QVERIFY(!acknowledge->isEnabled());
      QVERIFY(program.alarms().Silenced());
      // The fault stands: so does the banner.
      auto* banner = program.window().findChild<QLabel*>(QStringLiteral("AvarTrmnlLabel"));
      QVERIFY(banner && banner->isVisible());
      // Further write failures, one a tick, belong to the acknowledged episode.
      QVERIFY(ormik::test::WaitTicks(program.console(), 3));
      QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("квитирована"));

      // The operator moves the console to another device: recorded with the login too.
      QFile other(dir_.filePath(QStringLiteral("ttyOther")));
      QVERIFY(other.open(QIODevice::WriteOnly));
      emit program.window().portChooserRequested();
      auto* chooser = program.window().findChild<ormik::PortChooserDialog*>();
      QVERIFY(chooser);
      chooser->findChild<QLineEdit*>(QStringLiteral("PortPath"))->setText(other.fileName());
      chooser->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
      QCOMPARE(program.link().PortName(), other.fileName());
    }
    const auto records = ormik::test::ReadJournal(journal);
    const auto ack = std::find_if(records.begin(), records.end(), [](const auto& r) {
      return r.kind == QLatin1String("alarm_ack");
    });
    QVERIFY(ack != records.end());
    QCOMPARE(ack->fields.value("code").toInt(), 9);
    QCOMPARE(ack->fields.value("standing").toBool(), true);
    QCOMPARE(ack->fields.value("user").toString(),
             QString::fromStdString(ormik::SystemOperatorIdentity().Current().login));
    QVERIFY(!ack->fields.value("user").toString().isEmpty());
    const auto switched = std::find_if(records.begin(), records.end(), [](const auto& r) {
      return r.kind == QLatin1String("port_switch");
    });
    QVERIFY(switched != records.end());
    QCOMPARE(switched->fields.value("to").toString(), dir_.filePath(QStringLiteral("ttyOther")));
    QCOMPARE(switched->fields.value("user").toString(), ack->fields.value("user").toString());
  }
};

QTEST_MAIN(TstOperatorViews)
#include "tst_operatorviews.moc"

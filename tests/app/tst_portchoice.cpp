// The port chooser on pseudo-terminals and a missing device: what it lists, what its test
// says, and OK moving the running console to another device and saving it.
#include <unistd.h>

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSerialPort>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "BevelPanel.h"
#include "ConsoleApplication.h"
#include "PortChoice.h"
#include "PortChooserDialog.h"
#include "PtyLine.h"
#include "ScriptedPeer.h"
#include "SerialPortList.h"
#include "SettingsFiles.h"

using ormik::PortChooserDialog;
using ormik::QtSerialLink;
using ormik::SerialPortEntry;
using ormik::e2e::ScriptedPeer;
using ormik::sim::PtyLine;

namespace {

// The label holds the chooser's latest verdict. It can have text before any test is run: after a
// refused open, the chooser already shows its advice when it appears.
QString ResultOf(PortChooserDialog& dialog) {
  return dialog.findChild<QLabel*>(QStringLiteral("TestResult"))->text();
}

// Types the path and presses the test button as an operator would. Callers read ResultOf straight
// afterwards without waiting, so they rely on the verdict being written before the click returns.
void TestPath(PortChooserDialog& dialog, const QString& path) {
  dialog.findChild<QLineEdit*>(QStringLiteral("PortPath"))->setText(path);
  QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("TestButton")), Qt::LeftButton);
}

// The controller at rest, weighing 4,321 kg.
std::map<char, std::string> Replies() {
  // Starts from the full set of resting replies and replaces only the weight, keyed by its command
  // letter. The reply "004,321" reaches the weight panel as "4,321кГ" padded with spaces, its
  // leading zeros gone.
  auto replies = ormik::e2e::ControllerAtRest();
  replies['W'] = "004,321";
  return replies;
}

}  // namespace

// Each test builds its own link, dialog or whole console, with pseudo-terminals or plain files
// standing in for devices. They all share one temporary directory, of which only the settings
// folder is emptied between tests. Files such as ttyUSB3 and ttyNew therefore stay until the end,
// and a test that needs a missing device must use a name no other test creates.
class TstPortChoice : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

  // Only forms the name inside the temporary directory. Nothing is created, so the same helper
  // serves for devices that must be missing.
  QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

 private slots:
  // Qt Test calls this before each test function and again before each data row. The variables
  // must be set before a test builds a console or asks for the settings path, so that reads and
  // saves stay inside the temporary directory.
  void init() {
    QVERIFY(dir_.isValid());
    qputenv("XDG_CONFIG_HOME", path("home").toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", path("sys").toLocal8Bit());
    QDir(path("home")).removeRecursively();  // each test starts with no settings file
  }

  void listsEachPortWithItsDetailsAndStableName() {
    PtyLine adapter;
    QString error;
    // A machine or container without pseudo-terminals cannot run this test, so it is skipped and
    // not counted as a failure. The other tests that plug a line do the same.
    if (!adapter.Plug(&error)) QSKIP(qPrintable("no pseudo-terminal here: " + error));
    // A stable name as udev makes it for an FTDI adapter.
    QVERIFY(QDir().mkpath(path("by-id")));
    const QString stable = path("by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0");
    QVERIFY(QFile::link(adapter.TerminalName(), stable));
    // The lookup goes from the device to the link in the given directory that points at it. A
    // device with no such link gives an empty string, which later makes the chooser fall back on
    // the device path.
    QCOMPARE(ormik::StablePathFor(adapter.TerminalName(), path("by-id")), stable);
    QCOMPARE(ormik::StablePathFor(path("ttyNone"), path("by-id")), QString());
    QVERIFY(ormik::SameDevice(stable, adapter.TerminalName()));
    QVERIFY(!ormik::SameDevice(stable, path("ttyNone")));

    // The fields come in the order of the list's columns: device, description, maker, serial
    // number, ids and stable name. The second port has only a device path, so it covers the row
    // without a stable name.
    const QList<SerialPortEntry> ports = {
        {adapter.TerminalName(), "FT232R USB UART", "FTDI", "A10K1234", "0403:6001",
         ormik::StablePathFor(adapter.TerminalName(), path("by-id"))},
        {"/dev/ttyS0", "", "", "", "", ""}};
    QtSerialLink link(path("ttyNone"));
    // The third argument supplies the ports in place of the machine's real ones, which keeps the
    // row count fixed at two. It holds a reference to the list above, so that list must be
    // declared before the dialog and outlive it.
    PortChooserDialog dialog(link, nullptr, [&ports] { return ports; });
    auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("PortList"));
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("PortPath"));
    QCOMPARE(field->text(), path("ttyNone"));  // starts at the console's port
    QCOMPARE(list->topLevelItemCount(), 2);
    const QTreeWidgetItem* usb = list->topLevelItem(0);
    const QStringList shown = {usb->text(0), usb->text(1), usb->text(2),
                               usb->text(3), usb->text(4), usb->text(5)};
    QCOMPARE(shown, (QStringList{adapter.TerminalName(), "FT232R USB UART", "FTDI", "A10K1234",
                                 "0403:6001", stable}));

    // A row puts its stable name into the field when it has one, else its device.
    list->setCurrentItem(list->topLevelItem(0));
    QCOMPARE(field->text(), stable);
    list->setCurrentItem(list->topLevelItem(1));
    QCOMPARE(field->text(), QStringLiteral("/dev/ttyS0"));
    // This text matches no row. Rebuilding the list could select a row and so overwrite the field,
    // and the check after the refresh guards against that.
    field->setText(QStringLiteral("/dev/ttyACM0"));
    dialog.refresh();  // the list again, the field as typed
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(field->text(), QStringLiteral("/dev/ttyACM0"));
  }

  void testSaysWhatHappened_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("expected");
    QTest::newRow("pseudo-terminal") << "free"
                                     << "открывается: устройство доступно";
    QTest::newRow("missing device") << "missing"
                                    << ": нет устройства";
    QTest::newRow("held by another program") << "held"
                                             << ": занят другой программой";
    QTest::newRow("the console's own open port") << "own"
                                                 << "уже открыт этой программой";
    QTest::newRow("empty field") << "empty"
                                 << "Укажите устройство.";
  }
  void testSaysWhatHappened() {
    QFETCH(QString, which);
    QFETCH(QString, expected);
    PtyLine free(path("ttyFree"));
    PtyLine own(path("ttyOwn"));
    QString error;
    if (!free.Plug(&error) || !own.Plug(&error)) QSKIP(qPrintable("no pseudo-terminal: " + error));
    // Collects what arrives at the far end of the console's own line, for the check at the end
    // that the link still carries bytes.
    std::string ownGot;
    connect(&own, &PtyLine::received, this, [&ownGot](const std::string& b) { ownGot += b; });
    QtSerialLink link(own.DeviceName());
    link.OpenPort();
    QVERIFY(link.IsOpen());
    QSerialPort holder(free.DeviceName());
    // The holder is opened for the "held" row only. The "free" row tests the same path with the
    // holder closed, so the two verdicts differ only because of the second opener.
    if (which == "held" && !holder.open(QIODevice::ReadWrite)) QSKIP("cannot hold the terminal");

    const QMap<QString, QString> paths = {{"free", free.DeviceName()},
                                          {"held", free.DeviceName()},
                                          {"missing", path("ttyUSB9")},
                                          {"own", own.DeviceName()},
                                          {"empty", ""}};
    PortChooserDialog dialog(link, nullptr, [] { return QList<SerialPortEntry>{}; });
    TestPath(dialog, paths[which]);
    QVERIFY2(ResultOf(dialog).contains(expected), qPrintable(ResultOf(dialog)));
    // The verdict must name the device it speaks of. The empty row has no name to look for, and
    // every string contains an empty one, so the check would prove nothing there.
    if (which != "empty") QVERIFY(ResultOf(dialog).contains(paths[which]));

    // Whatever was tested, the console's own port is still open and carries its bytes.
    QVERIFY(link.IsOpen());
    const std::string frame = "T0W";
    QVERIFY(link.SendBytes(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()));
    // The bytes come in through the event loop, so the check has to wait. It compares the whole of
    // what was received: a chooser test that wrote anything to the console's own line would make
    // it fail.
    QTRY_COMPARE(ownGot, frame);
  }

  void usableFromTheKeyboardAlone() {
    QtSerialLink link(path("ttyNone"));
    PortChooserDialog dialog(link, nullptr, [] {
      return QList<SerialPortEntry>{{"/dev/ttyS0", "", "", "", "", ""}};
    });
    QSignalSpy chosen(&dialog, &PortChooserDialog::portChosen);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Key focus belongs to the active window. Without this the application's focus widget could be
    // null, and the key clicks below would have no target.
    QApplication::setActiveWindow(&dialog);
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("PortPath"));
    QCOMPARE(QApplication::focusWidget(), field);
    // Up the tab order to the list, a row with the arrow keys, then back and Enter.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("PortList"));
    QCOMPARE(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(field->text(), QStringLiteral("/dev/ttyS0"));
    QTest::keyClick(list, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), field);
    // Typed characters replace a selection. Without one they would be inserted into "/dev/ttyS0"
    // and the chosen path would be a mixture of both.
    field->selectAll();
    QFile device(path("ttyUSB3"));  // a device that exists: OK asks nothing
    QVERIFY(device.open(QIODevice::WriteOnly));
    QTest::keyClicks(field, path("ttyUSB3"));
    QTest::keyClick(field, Qt::Key_Return);
    // Return must confirm once: a key handled by both the field and the default button would emit
    // the choice twice.
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), path("ttyUSB3"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
  }

  void deniedAccessIsExplainedInTheTooltipAndTheChooser() {
    if (::geteuid() == 0) QSKIP("running as root: access rights are not enforced");
    PtyLine adapter(path("ttyLocked"));
    QString error;
    if (!adapter.Plug(&error)) QSKIP(qPrintable("no pseudo-terminal here: " + error));
    // Read permission alone is not enough, because the console needs the line for reading and
    // writing. The open is then refused although the device exists, which is a different case from
    // a missing one.
    QVERIFY(QFile::setPermissions(adapter.TerminalName(), QFileDevice::ReadOwner));
    ormik::ConsoleApplication program({adapter.DeviceName().toStdString(), 25});
    program.Show();
    auto* panel0 = program.window().findChild<QLabel*>(QStringLiteral("StatusPanel0"));
    QTRY_VERIFY(panel0->text().endsWith(QStringLiteral(": нет прав доступа")));
    QVERIFY2(panel0->toolTip().contains(QStringLiteral("войдите в систему заново")),
             qPrintable(panel0->toolTip()));
    QVERIFY(panel0->toolTip().contains(QStringLiteral("Ctrl+P")));

    QTest::keyClick(&program.window(), Qt::Key_P, Qt::ControlModifier);
    auto* dialog = program.window().findChild<PortChooserDialog*>();
    QVERIFY(dialog);
    // Nothing has been tested in the dialog yet. The advice is there because the console's own
    // port has already been refused.
    QVERIFY2(ResultOf(*dialog).contains(QStringLiteral("usermod -aG")),
             qPrintable(ResultOf(*dialog)));
    TestPath(*dialog, adapter.DeviceName());
    QVERIFY2(ResultOf(*dialog).contains(QStringLiteral("войдите в систему заново")),
             qPrintable(ResultOf(*dialog)));
  }

  void okMovesTheRunningConsoleAndSavesThePort() {
    ScriptedPeer first(path("ttyFirst"));
    ScriptedPeer second(path("ttySecond"));
    QString error;
    if (!first.Plug(&error) || !second.Plug(&error))
      QSKIP(qPrintable("no pseudo-terminal: " + error));
    first.replies = Replies();
    second.replies = Replies();
    // A weight different from the first device's lets the caption alone show which device the
    // console is reading.
    second.replies['W'] = "007,650";
    QVERIFY(QDir().mkpath(path("home/ormik")));
    {
      // The inner scope destroys the settings object, which writes the file before the console
      // starts. The extra key is there to show that saving the port leaves other settings alone.
      QSettings seed(ormik::UserSettingsPath(), QSettings::IniFormat);
      seed.setValue("frame-gap", "30");
    }

    ormik::ConsoleApplication program({first.DeviceName().toStdString(), 25});
    program.Show();
    auto* weight = program.window().findChild<ormik::BevelPanel*>(QStringLiteral("WeightWPanel"));
    auto* panel0 = program.window().findChild<QLabel*>(QStringLiteral("StatusPanel0"));
    QTRY_COMPARE_WITH_TIMEOUT(weight->caption(), QStringLiteral("    4,321кГ"), 5000);

    QTest::mouseClick(panel0, Qt::LeftButton, {}, panel0->rect().center());
    auto* dialog = program.window().findChild<PortChooserDialog*>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    const std::size_t whileOpen = first.requests.size();  // polling goes on behind the dialog
    QTRY_VERIFY(first.requests.size() > whileOpen);

    TestPath(*dialog, second.DeviceName());
    QVERIFY2(ResultOf(*dialog).contains("открывается"), qPrintable(ResultOf(*dialog)));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();

    // Closed at once, named at once; the next request opens the new device.
    QVERIFY(!program.link().IsOpen());
    QCOMPARE(program.link().PortName(), second.DeviceName());
    QCOMPARE(panel0->text(), QStringLiteral("Порт ") + second.DeviceName());
    // Taken after the switch and compared once the new device has had five requests, so a single
    // late request to the old device would show.
    const std::size_t onFirst = first.requests.size();
    QTRY_COMPARE_WITH_TIMEOUT(weight->caption(), QStringLiteral("    7,650кГ"), 5000);
    QTRY_VERIFY(second.requests.size() >= 5);
    QCOMPARE(first.requests.size(), onFirst);
    // Every request has to begin with its "T0" prefix. A tail of a frame begun on the old device,
    // arriving first on the new one, would fail here.
    for (const std::string& request : second.RequestBytes()) {
      QVERIFY2(request.rfind("T0", 0) == 0, request.c_str());
    }
    QTRY_VERIFY(!program.window().findChild<PortChooserDialog*>());  // closed and gone

    QSettings saved(ormik::UserSettingsPath(), QSettings::IniFormat);
    QCOMPARE(saved.allKeys(), (QStringList{"frame-gap", "port"}));
    QCOMPARE(saved.value("port").toString(), second.DeviceName());
    QCOMPARE(saved.value("frame-gap").toString(), QStringLiteral("30"));
  }

  void aPortThatCannotBeSavedIsStillUsedAndTheOperatorTold() {
    ormik::MainWindow window;
    QtSerialLink link(path("ttyOld"));
    // The saving function returns false and puts its reason in the error string, which the message
    // then quotes after "не сохранён: ". It replaces the real save, so no settings file may
    // appear.
    ormik::AttachPortChoice(window, link, [](const QString&, QString* error) {
      *error = QStringLiteral("cannot write the file");
      return false;
    });
    window.show();
    emit window.portChooserRequested();
    emit window.portChooserRequested();  // one chooser at a time
    QCOMPARE(window.findChildren<PortChooserDialog*>().size(), 1);
    auto* dialog = window.findChild<PortChooserDialog*>();
    QFile device(path("ttyNew"));
    QVERIFY(device.open(QIODevice::WriteOnly));
    dialog->findChild<QLineEdit*>(QStringLiteral("PortPath"))->setText(path("ttyNew"));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    // The switch does not depend on the save: the link has already moved although saving failed.
    QCOMPARE(link.PortName(), path("ttyNew"));
    auto* box = window.findChild<QMessageBox*>();
    QVERIFY(box);
    QVERIFY2(box->text().contains(QStringLiteral("не сохранён: cannot write the file")),
             qPrintable(box->text()));
    QVERIFY(!QFile::exists(ormik::UserSettingsPath()));
  }

  // OK on a device that is not there asks first; "Не переводить" leaves the console and
  // the settings as they were, "Перевести" switches, saves and tells who did it.
  void okOnAMissingDeviceAsksFirst() {
    ormik::MainWindow window;
    QtSerialLink link(path("ttyOld"));
    QStringList saved;
    QStringList switched;
    // Both callbacks only record their calls, so the lists show whether, and with what, the
    // chooser saved and reported a switch. Refusing must leave both empty.
    ormik::AttachPortChoice(
        window, link,
        [&saved](const QString& port, QString*) {
          saved << port;
          return true;
        },
        [&switched](const QString& from, const QString& to) { switched << from + " > " + to; });
    window.show();
    emit window.portChooserRequested();
    auto* dialog = window.findChild<PortChooserDialog*>();
    QVERIFY(dialog);
    const QString missing = path("ttyGone");
    dialog->findChild<QLineEdit*>(QStringLiteral("PortPath"))->setText(missing);
    auto* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    // Presses OK and then the named button of the question. This works because the click returns
    // while the question is still open; a question that blocked inside the click would never be
    // answered here.
    const auto answer = [&](const QString& button) {
      ok->click();
      // The last question, answered, is deleted later: the one shown is the new one.
      QMessageBox* question = nullptr;
      for (auto* box :
           dialog->findChildren<QMessageBox*>(QStringLiteral("MissingDeviceQuestion"))) {
        if (box->isVisible()) question = box;
      }
      QVERIFY(question && question->isVisible());
      QVERIFY2(question->text().contains(missing), qPrintable(question->text()));
      for (QAbstractButton* b : question->buttons()) {
        if (b->text() == button) b->click();
      }
    };
    answer(QStringLiteral("Не переводить"));
    QCOMPARE(link.PortName(), path("ttyOld"));
    QVERIFY(saved.isEmpty() && switched.isEmpty());
    QVERIFY(dialog->isVisible());  // the operator may correct the field

    answer(QStringLiteral("Перевести"));
    QCOMPARE(link.PortName(), missing);
    QCOMPARE(saved, QStringList{missing});
    // The old name has to be read before the link is renamed, or the entry would show ttyGone on
    // both sides of the arrow.
    QCOMPARE(switched, QStringList{path("ttyOld") + " > " + missing});
  }

  // The reply awaited on the old device will never come: polling goes on from the new one
  // at once, with no time-out alarm.
  void aSwitchWhileAReplyIsAwaitedGoesOnAtOnce() {
    ScriptedPeer silent(path("ttySilent"));  // answers nothing: the first request stays open
    ScriptedPeer second(path("ttySecond"));
    QString error;
    if (!silent.Plug(&error) || !second.Plug(&error))
      QSKIP(qPrintable("no pseudo-terminal: " + error));
    second.replies = Replies();
    ormik::ConsoleApplication program({silent.DeviceName().toStdString(), 25});
    program.Show();
    QTRY_COMPARE(silent.requests.size(), std::size_t{1});
    // Confirms that the console is waiting for a reply at this moment. Otherwise the switch below
    // would fall between two requests and test nothing special.
    QCOMPARE(program.console().WaitAnswer, std::uint8_t{1});

    // Goes straight to the link, without the dialog, so the recovery is shown to belong to the
    // console and link themselves.
    program.link().SetPortName(second.DeviceName());
    auto* weight = program.window().findChild<ormik::BevelPanel*>(QStringLiteral("WeightWPanel"));
    QTRY_COMPARE_WITH_TIMEOUT(weight->caption(), QStringLiteral("    4,321кГ"), 4000);
    QCOMPARE(silent.requests.size(), std::size_t{1});
    // Five requests show that polling has really resumed, and only then is the hidden banner worth
    // checking: an alarm raised by the abandoned request would have had time to appear.
    QTRY_VERIFY(second.requests.size() >= 5);
    auto* banner = program.window().findChild<QLabel*>(QStringLiteral("AvarTrmnlLabel"));
    QVERIFY(banner && !banner->isVisible());
  }
};

QTEST_MAIN(TstPortChoice)
#include "tst_portchoice.moc"

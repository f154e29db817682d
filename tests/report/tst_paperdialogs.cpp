// "Талон партии" and "Отчёт по заказу" as the operator opens them: read on a worker, the
// ticket shown as it will be printed, the orders offered, the PDF written.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "BatchTicketDialog.h"
#include "ConsoleApplication.h"
#include "OrderJournalFixture.h"
#include "OrderReportDialog.h"
#include "OrdersDialog.h"

using namespace ormik;
using namespace ormik::test;

namespace {

// Generous: the workers share a busy machine.
constexpr int kWaitMs = 30000;

// The size check rejects a file that has the signature but hardly any content. size() is that of
// the whole file, whatever read() has consumed.
bool IsPdf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-" && file.size() > 1000;
}

}  // namespace

// Drives the dialogs directly on journal files. Reading and writing finish later and are announced
// through onDone, so each test hooks that callback or polls a result with a QTRY macro, which
// keeps the event loop running while it waits. One status comes after the reading and another
// after a PDF is written, which is why the tests count them.
class TstPaperDialogs : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString journal_;
  // Filled by WriteOrderJournal; the ticket tests take their record numbers from it.
  OrderJournal kept_;

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    journal_ = dir_.filePath(QStringLiteral("journal-ttyUSB0.sqlite"));
    QVERIFY(WriteOrderJournal(journal_, kept_));
  }

  void theTicketIsShownThenWritten() {
    BatchTicketDialog dialog(journal_, kept_.overSeq, QStringLiteral("ОРМИК, ttyUSB0"));
    QStringList statuses;
    dialog.onDone = [&statuses](const QString& status) { statuses << status; };
    dialog.show();
    // The paper is empty until the reading is done, so it must not be dereferenced before this
    // wait.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.paper().has_value(), kWaitMs);
    const QString text = QString::fromStdString(dialog.paper()->PlainText());
    QVERIFY2(text.contains(QStringLiteral("Вердикт | перевес\n")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Весы: ОРМИК, ttyUSB0\n")));
    // The preview says what the paper says.
    bool previewed = false;
    // The label and value are joined by ": " in the preview but by " | " in PlainText, so the two
    // checks look for different strings.
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
      previewed = previewed || label->text().contains(QStringLiteral("Вердикт: перевес"));
    }
    QVERIFY(previewed);
    const QString pdf = dir_.filePath(QStringLiteral("ticket.pdf"));
    dialog.startPdf(pdf);
    // The first status belongs to the reading, the second to the PDF; waiting for two keeps the
    // file check from running too early.
    QTRY_VERIFY_WITH_TIMEOUT(statuses.size() == 2, kWaitMs);
    QCOMPARE(statuses.last(), QStringLiteral("Записан %1").arg(pdf));
    QVERIFY(IsPdf(pdf));
  }

  // A record that is no batch has no ticket: the dialog says why and offers nothing to write.
  void aRecordThatIsNoBatchIsSaid() {
    // The dialog is not shown here: the reading is expected to start without show().
    BatchTicketDialog dialog(journal_, kept_.startSeq, QStringLiteral("ОРМИК"));
    QString status;
    dialog.onDone = [&status](const QString& s) { status = s; };
    QTRY_VERIFY_WITH_TIMEOUT(!status.isEmpty(), kWaitMs);
    QVERIFY2(status.contains(QStringLiteral("не партия, а «Заказ начат»")), qPrintable(status));
    QCOMPARE(dialog.statusLine().text(), status);
    QVERIFY(!dialog.paper());
    // The caption is compared whole, with the single character "…", so this text has to follow the
    // dialog's.
    for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
      if (button->text() == QStringLiteral("PDF…")) QVERIFY(!button->isEnabled());
    }
  }

  void theOrdersAreOfferedAndTheReportWritten() {
    OrderReportDialog dialog(journal_, QStringLiteral("ОРМИК, ttyUSB0"));
    QStringList statuses;
    dialog.onDone = [&statuses](const QString& status) { statuses << status; };
    // The order is named before the wait, while the test has not yet seen the list filled.
    dialog.preferOrder(QStringLiteral("З-17"));
    QTRY_VERIFY_WITH_TIMEOUT(statuses.size() == 1, kWaitMs);
    QCOMPARE(dialog.orders().count(), 1);
    QCOMPARE(dialog.orders().currentText(), QStringLiteral("З-17 — Смесь А, лот L-5 (выполнен)"));
    const QString pdf = dir_.filePath(QStringLiteral("order.pdf"));
    dialog.startPdf(pdf);
    QTRY_VERIFY_WITH_TIMEOUT(statuses.size() == 2, kWaitMs);
    QCOMPARE(statuses.last(), QStringLiteral("Записан %1").arg(pdf));
    QVERIFY(IsPdf(pdf));
  }

  void aJournalWithoutOrdersOffersNone() {
    QTemporaryDir dir;
    const QString journal = dir.filePath(QStringLiteral("journal-COM1.sqlite"));
    // A shift journal has weighing records but no order, so the reading succeeds and the list
    // stays empty.
    QVERIFY(WriteShiftJournal(journal, DefaultShift()));
    OrderReportDialog dialog(journal, QStringLiteral("ОРМИК"));
    QString status;
    dialog.onDone = [&status](const QString& s) { status = s; };
    QTRY_VERIFY_WITH_TIMEOUT(!status.isEmpty(), kWaitMs);
    QCOMPARE(status, QStringLiteral("В журнале нет заказов"));
    QCOMPARE(dialog.orders().count(), 0);
  }

  // "Заказы" lists the last ended orders as the journal has them, read on a worker.
  void theOrdersDialogListsTheFinishedOrders() {
    QTemporaryDir dir;
    const QString journal = dir.filePath(QStringLiteral("journal-ttyUSB9.sqlite"));
    // The program below is told to keep this journal, so it gets a copy and the shared fixture
    // stays as the other tests expect it.
    QVERIFY(QFile::copy(journal_, journal));
    ConsoleOptions options;
    options.port = dir.filePath(QStringLiteral("ttyUSB9")).toStdString();  // no such device
    options.keepJournal = true;
    options.journalPath = journal.toStdString();
    options.ordersDir = dir.filePath(QStringLiteral("orders")).toStdString();
    // Declared before the dialog, which holds on to program.orders(): locals are destroyed in
    // reverse order, so the dialog goes first and the temporary directory last.
    ConsoleApplication program(options);
    QVERIFY(program.orders());
    OrdersDialog dialog(*program.orders());
    // The cells are read only once the row is there; item() returns null for a cell without an
    // item, so each column of the row must be filled.
    QTRY_COMPARE_WITH_TIMEOUT(dialog.finishedTable().rowCount(), 1, kWaitMs);
    QStringList cells;
    for (int column = 0; column < dialog.finishedTable().columnCount(); ++column)
      cells << dialog.finishedTable().item(0, column)->text();
    // The whole row is compared, so an added or moved column has to be reflected here.
    QCOMPARE(cells, QStringList({"З-17", "Смесь А", "L-5", "выполнен"}));
  }
};

// Widgets need a QApplication, which this macro creates; the guiless variant would not do.
QTEST_MAIN(TstPaperDialogs)
#include "tst_paperdialogs.moc"

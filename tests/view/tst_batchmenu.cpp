// A batch's context menu in Партии: "Талон партии…" asks for the ticket of the batch's record.
#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "JournalFixture.h"
#include "JournalPanel.h"
#include "LongWorkPool.h"

using namespace ormik;

class TstBatchMenu : public QObject {
  Q_OBJECT

 private slots:
  void theTicketIsAskedForTheRowsBatch() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal-COM1.sqlite"));
    QVERIFY(test::WriteShiftJournal(path, test::DefaultShift()));
    JournalPanel panel(std::make_shared<JournalReader>(path, "view"));
    JournalModel& batches = panel.model(JournalTab::Batches);
    QTRY_VERIFY(batches.rowCount() > 3);
    QSignalSpy asked(&panel, &JournalPanel::ticketRequested);
    for (const int row : {0, 3}) {
      std::unique_ptr<QMenu> menu(panel.batchMenu(row));
      QCOMPARE(menu->actions().size(), 1);
      QAction* ticket = menu->actions().first();
      QCOMPARE(ticket->text(), QStringLiteral("Талон партии…"));
      QVERIFY(ticket->isEnabled());
      ticket->trigger();
      QCOMPARE(asked.size(), 1);
      QCOMPARE(asked.takeFirst().at(0).toLongLong(), batches.row(row).seq);
    }
    // The totals line's read ends before its journal's folder and the program go.
    QVERIFY(LongWorkPool().waitForDone(30000));
  }
};

QTEST_MAIN(TstBatchMenu)
#include "tst_batchmenu.moc"

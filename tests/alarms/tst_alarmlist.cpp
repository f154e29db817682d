// The alarm list on screen, offscreen: one row per episode, newest first, a returning code
// on a row of its own beside the earlier episode it must not hide.
#include <QApplication>
#include <QTreeWidget>
#include <QtTest>

#include "AlarmListPanel.h"
#include "AlarmScript.h"

using namespace ormik;

namespace {

// Today, so that the list shows times without the date.
const DateTime kDay = double(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
constexpr DateTime kSecond = 1.0 / 86400.0;

// Plays a script (AlarmScript.h) from 10:00 today; "ack" is a click on Квитировать.
void Play(AlarmBoard& board, AlarmListPanel& panel, const QString& script) {
  ormik::test::PlayAlarmScript(board, script, kDay + 10 * 3600 * kSecond);
  panel.refresh();
}

// Each row as "code since state".
QStringList Rows(const QTreeWidget& list) {
  QStringList rows;
  for (int i = 0; i < list.topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = list.topLevelItem(i);
    rows << item->text(0) + ' ' + item->text(2) + ' ' + item->text(3);
  }
  return rows;
}

}  // namespace

class TstAlarmList : public QObject {
  Q_OBJECT

 private slots:
  void rows_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("one standing alarm") << "r8" << QStringList{"8 10:00:00 не квитирована"};
    QTest::newRow("two codes: the newest on top")
        << "r5 r9"
        << QStringList{"9 10:00:01 не квитирована", "5 10:00:00 снята в 10:00:01, не квитирована"};
    QTest::newRow("a returning code keeps the earlier episode's row")
        << "r5 ok r5"
        << QStringList{"5 10:00:02 не квитирована", "5 10:00:00 снята в 10:00:01, не квитирована"};
    QTest::newRow("a returning code after an acknowledged one: only the new row")
        << "r5 ack ok r5" << QStringList{"5 10:00:03 не квитирована"};
    QTest::newRow("acknowledged while standing, then another code")
        << "r8 ack r3" << QStringList{"3 10:00:02 не квитирована"};
    QTest::newRow("cleared and acknowledged: off the list") << "r5 ok ack" << QStringList{};
  }

  void rows() {
    QFETCH(QString, script);
    QFETCH(QStringList, rows);
    AlarmBoard board;
    AlarmListPanel panel(board);
    Play(board, panel, script);
    auto* list = panel.findChild<QTreeWidget*>(QStringLiteral("AlarmList"));
    QVERIFY(list);
    QCOMPARE(Rows(*list), rows);
  }

  // The rows are in the font of the panel's place, also after it moves to a window with
  // another font (the F2 window): as the journal's tabs beside it.
  void rowsFollowTheFontOfTheirPlace() {
    AlarmBoard board;
    QWidget place;
    QFont layout(QStringLiteral("DejaVu Sans"));
    layout.setPixelSize(11);
    layout.setStretch(85);
    place.setFont(layout);
    auto* panel = new AlarmListPanel(board, &place);
    Play(board, *panel, "r5 ok r8");
    auto* list = panel->findChild<QTreeWidget*>(QStringLiteral("AlarmList"));
    // A row with no font of its own is drawn in the view's.
    QVERIFY(!list->topLevelItem(1)->data(1, Qt::FontRole).isValid());
    QCOMPARE(list->font().stretch(), 85);
    QFont standing = list->topLevelItem(0)->font(1);
    QVERIFY(standing.bold());
    standing.setBold(false);
    QCOMPARE(standing, list->font());

    QWidget ownWindow;
    QFont other(QStringLiteral("DejaVu Sans"));
    other.setPixelSize(14);
    ownWindow.setFont(other);
    panel->setParent(&ownWindow);
    QCoreApplication::processEvents();
    QCOMPARE(list->font().pixelSize(), 14);
    QVERIFY(!list->topLevelItem(1)->data(1, Qt::FontRole).isValid());
    standing = list->topLevelItem(0)->font(1);
    QVERIFY(standing.bold());
    QCOMPARE(standing.pixelSize(), 14);
  }
};

QTEST_MAIN(TstAlarmList)
#include "tst_alarmlist.moc"

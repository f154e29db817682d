// The side area in the console window on a 1280 x 1024 screen: beside the form when
// maximised, with the form exactly as it was; hidden when restored, where F2 opens it in
// a window of its own; the trend shown around a double-clicked batch.
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "BevelPanel.h"
#include "GroupFrame.h"
#include "JournalFixture.h"
#include "JournalStore.h"
#include "MainWindow.h"
#include "SideArea.h"
#include "SideAreaPlacement.h"

using namespace ormik;

namespace {

// Everything the form shows of one of its widgets, in window coordinates.
QString Describe(const QWidget* w, const QWidget* window) {
  QString caption;
  if (auto* p = qobject_cast<const BevelPanel*>(w)) {
    caption = p->caption() + QStringLiteral(" bevel %1/%2/%3")
                                 .arg(int(p->bevelOuter()))
                                 .arg(int(p->bevelInner()))
                                 .arg(p->bevelWidth());
  } else if (auto* g = qobject_cast<const GroupFrame*>(w)) {
    caption = g->title();
  } else if (auto* l = qobject_cast<const QLabel*>(w)) {
    caption = l->text();
  } else if (auto* e = qobject_cast<const QLineEdit*>(w)) {
    caption = e->text();
  }
  const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
  const QFont f = w->font();
  return QStringLiteral("%1 [%2,%3 %4x%5] '%6' %7/%8/%9 %10px%11%12 %13")
      .arg(w->objectName())
      .arg(r.x())
      .arg(r.y())
      .arg(r.width())
      .arg(r.height())
      .arg(caption)
      .arg(w->palette().color(QPalette::Window).name(),
           w->palette().color(QPalette::WindowText).name(),
           w->palette().color(QPalette::Base).name())
      .arg(f.pixelSize())
      .arg(f.bold() ? QStringLiteral(" bold") : QString(),
           f.italic() ? QStringLiteral(" italic") : QString(),
           w->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
}

// The form's element table: every named widget of the form and the status bar.
QStringList FormTable(QMainWindow& window) {
  QStringList table;
  QWidget* form = window.findChild<QWidget*>(QStringLiteral("Form"));
  table << Describe(form, &window);
  for (QWidget* w : form->findChildren<QWidget*>()) {
    if (!w->objectName().isEmpty()) table << Describe(w, &window);
  }
  for (const char* name : {"StatusPanel0", "StatusPanel1"}) {
    auto* w = window.findChild<QWidget*>(QLatin1String(name));
    // The clock panel's width follows the window's; its place and look are what count.
    table << Describe(w, &window)
                 .replace(QRegularExpression(QStringLiteral(" \\d+x19\\]")),
                          QStringLiteral(" x19]"));
  }
  table.sort();
  return table;
}

bool ShowMaximised(QMainWindow& window) {
  window.showMaximized();
  return QTest::qWaitForWindowExposed(&window) &&
         QTest::qWaitFor([&] { return window.width() >= 1200; });
}

}  // namespace

class TstSideArea : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString journal_;

 private slots:
  void initTestCase() {
    if (QGuiApplication::primaryScreen()->geometry().width() < 1280) {
      QSKIP("needs the 1280 x 1024 offscreen screen this test's main sets up");
    }
    journal_ = dir_.filePath(QStringLiteral("journal.sqlite"));
    QVERIFY(test::WriteShiftJournal(journal_, test::DefaultShift()));
  }

  void maximisedShowsTheSideAreaAndLeavesTheFormAsItWas() {
    MainWindow plain;
    QVERIFY(ShowMaximised(plain));
    const QStringList before = FormTable(plain);
    QCOMPARE(before.size(), 26);  // the form, its 23 named controls, the two status panels

    MainWindow window;
    auto* side = new SideArea(journal_, &window);
    auto* placement = new SideAreaPlacement(window, *side);
    QVERIFY(ShowMaximised(window));
    QCOMPARE(window.size(), plain.size());
    QTRY_VERIFY(side->isVisible());
    QVERIFY(placement->beside());
    QCOMPARE(FormTable(window), before);
    // The form at the top left, the side area from its right edge to the window's.
    QWidget* form = window.findChild<QWidget*>(QStringLiteral("Form"));
    QCOMPARE(form->mapTo(&window, QPoint(0, 0)), window.centralWidget()->pos());
    const QRect sideRect(side->mapTo(&window, QPoint(0, 0)), side->size());
    QCOMPARE(sideRect.left(), form->mapTo(&window, QPoint(0, 0)).x() + 604);
    QCOMPARE(sideRect.right(), window.centralWidget()->geometry().right());
    QCOMPARE(sideRect.top(), window.centralWidget()->geometry().top());
    QVERIFY(!sideRect.intersects(QRect(form->mapTo(&window, QPoint(0, 0)), form->size())));
    auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("FormScrollArea"));
    QTRY_VERIFY(!scroll->horizontalScrollBar()->isVisible());
    // The side area keeps the desktop's colours, not the form's teal.
    QCOMPARE(side->palette().color(QPalette::Window),
             QApplication::palette().color(QPalette::Window));
    // The journal's tabs under the trend, with the fixture's rows.
    QCOMPARE(side->journal().tabs().count(), 3);
    QCOMPARE(side->journal().tabs().tabText(0), QStringLiteral("Партии"));
    QCOMPARE(side->journal().tabs().tabText(1), QStringLiteral("Аварии"));
    QCOMPARE(side->journal().tabs().tabText(2), QStringLiteral("Действия и события"));
    QVERIFY(side->trend().geometry().bottom() < side->journal().geometry().top());
    QCOMPARE(side->journal().model(JournalTab::Batches).rowCount(), 30);
  }

  void restoredHidesItAndF2OpensItsOwnWindow() {
    MainWindow window;
    auto* side = new SideArea(journal_, &window);
    auto* placement = new SideAreaPlacement(window, *side);
    window.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.centralWidget()->width(), 562);
    QVERIFY(!side->isVisible());
    QVERIFY(!placement->beside());
    auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("FormScrollArea"));
    QTRY_VERIFY(scroll->horizontalScrollBar()->isVisible());  // scrolls sideways as before

    // Said where the operator looks: the clock's tooltip and What's This.
    auto* clock = window.findChild<QLabel*>(QStringLiteral("StatusPanel1"));
    QVERIFY(clock->toolTip().contains(QLatin1String("F2")));
    QVERIFY(window.whatsThis().contains(QLatin1String("F2")));

    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_F2);
    QTRY_VERIFY(placement->ownWindow() && placement->ownWindow()->isVisible());
    QWidget* own = placement->ownWindow();
    QCOMPARE(own->windowTitle(), QStringLiteral("Журнал и график веса (F2)"));
    QVERIFY(own->isAncestorOf(side));
    QVERIFY(side->isVisible());

    // Closing it hands the side area back, hidden; F2 opens it again.
    own->close();
    QVERIFY(!own->isVisible());
    QVERIFY(!side->isVisible());
    QCOMPARE(side->parentWidget(), scroll->viewport());
    placement->openOwnWindow();
    QVERIFY(own->isVisible() && own->isAncestorOf(side));

    // Maximising takes it back beside the form and closes its window.
    QVERIFY(ShowMaximised(window));
    QTRY_VERIFY(placement->beside());
    QVERIFY(!own->isVisible());
    QCOMPARE(side->parentWidget(), scroll->viewport());
    QVERIFY(side->isVisible());
    // F2 while it is beside the form opens nothing more.
    placement->openOwnWindow();
    QVERIFY(!own->isVisible());
  }

  void theOwnWindowOpensInsideTheScreenBesideTheFormAndRemembersItsPlace() {
    QFile::remove(SideAreaPlacement::statePath());
    MainWindow window;
    auto* side = new SideArea(journal_, &window);
    auto* placement = new SideAreaPlacement(window, *side);
    window.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.move(0, 399);  // low on the screen: the own window must not follow it off
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_F2);
    QTRY_VERIFY(placement->ownWindow() && placement->ownWindow()->isVisible());
    QWidget* own = placement->ownWindow();
    const QRect screen = window.screen()->availableGeometry();
    const auto text = [](const QRect& r) {
      return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    // The part of the form the operator sees, on the screen.
    const auto form = [&window] {
      auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("FormScrollArea"));
      QWidget* f = window.findChild<QWidget*>(QStringLiteral("Form"));
      return QRect(f->mapToGlobal(QPoint(0, 0)), f->size())
          .intersected(
              QRect(scroll->viewport()->mapToGlobal(QPoint(0, 0)), scroll->viewport()->size()));
    };
    QVERIFY2(screen.contains(own->geometry()), qPrintable(text(own->geometry())));
    QVERIFY2(!own->frameGeometry().intersects(form()),
             qPrintable(text(own->frameGeometry()) + QStringLiteral(" over ") + text(form())));

    // Moved clear of the form, closed with Esc, opened again: where it was left.
    own->setGeometry(570, 20, 700, 360);
    QApplication::setActiveWindow(own);
    QTest::keyClick(own, Qt::Key_Escape);
    QVERIFY(!own->isVisible());
    QCOMPARE(side->parentWidget(), window.findChild<QScrollArea*>()->viewport());
    placement->openOwnWindow();
    QVERIFY(own->isVisible());
    QCOMPARE(own->geometry(), QRect(570, 20, 700, 360));
    // F2 in it closes it too.
    QApplication::setActiveWindow(own);
    QTest::keyClick(own, Qt::Key_F2);
    QVERIFY(!own->isVisible());

    // Left over the form, it opens beside it instead.
    QSettings(SideAreaPlacement::statePath(), QSettings::IniFormat)
        .setValue(QStringLiteral("side-area-window/geometry"), QRect(100, 350, 700, 500));
    placement->openOwnWindow();
    QVERIFY2(!own->frameGeometry().intersects(form()), qPrintable(text(own->frameGeometry())));
    QVERIFY(screen.contains(own->geometry()));
    own->close();

    // A place left off the screen (another monitor since unplugged) is brought back in.
    QSettings(SideAreaPlacement::statePath(), QSettings::IniFormat)
        .setValue(QStringLiteral("side-area-window/geometry"), QRect(3000, 2000, 900, 640));
    placement->openOwnWindow();
    QVERIFY(screen.contains(own->geometry()));
    QVERIFY(!own->frameGeometry().intersects(form()));
    own->close();
  }

  void f2BesideTheFormTakesTheKeyboardToTheJournalAndBack() {
    MainWindow window;
    auto* side = new SideArea(journal_, &window);
    auto* placement = new SideAreaPlacement(window, *side);
    QVERIFY(ShowMaximised(window));
    QTRY_VERIFY(placement->beside());
    QApplication::setActiveWindow(&window);
    QWidget* before = QApplication::focusWidget();  // the form's, if any
    QVERIFY(!before || !side->isAncestorOf(before));
    QTest::keyClick(&window, Qt::Key_F2);
    QTableView& batches = side->journal().view(JournalTab::Batches);
    QCOMPARE(QApplication::focusWidget(), &batches);
    QCOMPARE(batches.currentIndex().row(), 0);  // a row shows where the keyboard is
    QTest::keyClick(&window, Qt::Key_F2);
    QWidget* after = QApplication::focusWidget();
    QVERIFY(!after || !side->isAncestorOf(after));
    if (before) QCOMPARE(after, before);
    QVERIFY(!placement->ownWindow());
  }

  void columnsFitTheirTextsAndTooltipsHoldIt() {
    SideArea side(journal_);
    side.resize(1200, 700);
    side.show();
    QVERIFY(QTest::qWaitForWindowExposed(&side));
    side.journal().tabs().setCurrentIndex(1);
    QTableView& alarms = side.journal().view(JournalTab::Alarms);
    QTRY_VERIFY(alarms.isVisible());
    const QAbstractItemModel& m = *alarms.model();
    const QFontMetrics metrics = alarms.fontMetrics();
    for (int column = 0; column < m.columnCount() - 1; ++column) {
      for (int row = 0; row < m.rowCount(); ++row) {
        const QString text = m.data(m.index(row, column)).toString();
        QVERIFY2(alarms.columnWidth(column) >= metrics.horizontalAdvance(text), qPrintable(text));
      }
    }
    // The codes 8 and 9 read the same when cut: the code's tooltip names the alarm.
    QCOMPARE(m.data(m.index(0, 2), Qt::ToolTipRole).toString(),
             QStringLiteral("8: ОШИБКА при ПРИЕМЕ"));
    QCOMPARE(m.data(m.index(3, 3), Qt::ToolTipRole).toString(),
             QStringLiteral("Не открыта ВЫПУСКНАЯ заслонка"));
  }

  // A batch that arrives later with longer numbers and a flag widens its columns; numbers
  // stand right-aligned with their thousands grouped.
  void columnsGrowWithTheRowsThatArrive() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
    test::ShiftFixture shift = test::DefaultShift();
    shift.cutAtMs = shift.startMs - 5 * 60 * 1000;  // the night shift's batch alone
    QVERIFY(test::WriteShiftJournal(path, shift));
    SideArea side(path);
    side.resize(1200, 700);
    side.show();
    QVERIFY(QTest::qWaitForWindowExposed(&side));
    QTableView& batches = side.journal().view(JournalTab::Batches);
    QTRY_COMPARE(batches.model()->rowCount(), 1);

    JournalStore store(path, QStringLiteral("later"));
    QVERIFY(store.Open().ok);
    std::vector<JournalRecord> records = {{0,
                                           WallTime{shift.startMs + 60 * 60 * 1000, shift.offsetS},
                                           "batch",
                                           {{"net_kg", 12345.678},
                                            {"sum_before_kg", 1000000.0},
                                            {"sum_after_kg", 1012345.678},
                                            {"dose", std::string("100,00")},
                                            {"residual", std::string("1,00")},
                                            {"after_gap", true}},
                                           {}}};
    JournalFault fault;
    QVERIFY(store.Append(records, fault));
    store.Close();
    side.journal().refresh();
    const QAbstractItemModel& m = *batches.model();
    QTRY_COMPARE(m.rowCount(), 2);
    QCOMPARE(m.data(m.index(0, 1)).toString(), QStringLiteral("12\u00a0345,678"));
    QCOMPARE(m.data(m.index(0, 2)).toString(), QStringLiteral("1\u00a0012\u00a0345,678"));
    QCOMPARE(m.data(m.index(0, m.columnCount() - 1)).toString(), QStringLiteral("после перерыва"));
    QCOMPARE(m.headerData(m.columnCount() - 1, Qt::Horizontal).toString(),
             QStringLiteral("Отметки"));
    QVERIFY(m.data(m.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    QVERIFY(m.data(m.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);
    const QFontMetrics metrics = batches.fontMetrics();
    for (int column = 0; column < m.columnCount() - 1; ++column) {
      const QString text = m.data(m.index(0, column)).toString();
      QTRY_VERIFY2(batches.columnWidth(column) >= metrics.horizontalAdvance(text),
                   qPrintable(text));
    }
  }

  void reversedDaysSaySoInsteadOfAnEmptyTable() {
    SideArea side(journal_);
    JournalPanel& panel = side.journal();
    const int rows = panel.model(JournalTab::Batches).rowCount();
    QVERIFY(rows > 0);
    panel.allDays().setChecked(false);
    panel.to().setDate(QDate(2026, 12, 14));
    panel.from().setDate(QDate(2026, 12, 15));
    QVERIFY(!panel.daysProblem().isHidden());
    QVERIFY(panel.daysProblem().text().contains(QStringLiteral("«с» позже, чем «по»")));
    panel.to().setDate(QDate(2026, 12, 15));
    QVERIFY(panel.daysProblem().isHidden());
    QCOMPARE(panel.model(JournalTab::Batches).rowCount(), 30);  // all on the shift's day
  }

  // The last eight hours are read back off the GUI thread; the seconds that arrive live
  // while they are read stay, after them.
  void theTrendReadsItsLastHoursBackAndKeepsTheLiveSeconds() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    test::ShiftFixture shift = test::DefaultShift();
    shift.startMs = now - 3 * 3600 * 1000;  // the shift began three hours ago
    shift.offsetS = QDateTime::fromMSecsSinceEpoch(shift.startMs).offsetFromUtc();
    shift.cutAtMs = now - 60 * 1000;
    QVERIFY(test::WriteShiftJournal(path, shift));

    SideArea side(path);
    TrendSample live;
    live.utcMs = now;
    live.min = live.max = live.last = 4.5;
    side.Store(live);
    QTRY_VERIFY(side.settled());
    const TrendData& data = side.trend().chart().data();
    QVERIFY(data.samples.size() > 2 * 3600);
    QCOMPARE(data.samples.front().utcMs, shift.startMs - 5 * 60 * 1000);  // 07:55
    QCOMPARE(data.samples.back().utcMs, now);
    QCOMPARE(data.samples.back().last, 4.5);
    // The night shift's batch and those every 20 minutes from 08:20 to 10:40; alarm 3's
    // episode at 10:00.
    QCOMPARE(data.batches.size(), std::size_t(9));
    QCOMPARE(data.alarms.size(), std::size_t(1));
    QCOMPARE(data.alarms.front().code, 3);

    // A commit's new records come in through a read of their own.
    JournalStore store(path, QStringLiteral("later"));
    QVERIFY(store.Open().ok);
    std::vector<JournalRecord> records = {
        {0, WallTime{now - 30 * 1000, shift.offsetS}, "batch", {{"net_kg", 7.5}}, {}}};
    JournalFault fault;
    QVERIFY(store.Append(records, fault));
    store.Close();
    QVERIFY(records.front().seq > 0);
    side.committed(records.front().seq);
    QTRY_COMPARE(data.batches.size(), std::size_t(10));
    QCOMPARE(data.batches.back().netKg, 7.5);
    QTRY_VERIFY(side.settled());
  }

  void doubleClickOnABatchShowsTheTrendAroundIt() {
    SideArea side(journal_);
    side.resize(900, 700);
    side.show();
    QVERIFY(QTest::qWaitForWindowExposed(&side));
    QTableView& view = side.journal().view(JournalTab::Batches);
    const QModelIndex second = view.model()->index(1, 0);
    const qint64 at = side.journal().model(JournalTab::Batches).row(1).at.utcMs;
    view.scrollTo(second);
    const QPoint centre = view.visualRect(second).center();
    // The view acts on a double click that follows a press on the same row.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, centre);
    TrendChart& chart = side.trend().chart();
    // Read on the long work pool: shown when the read is in.
    QTRY_VERIFY(!chart.following());
    QTRY_VERIFY(side.settled());
    QCOMPARE(chart.spanMs(), 10 * 60 * 1000LL);
    QCOMPARE(chart.viewEndMs(), at + 5 * 60 * 1000LL);
    // The fixture's trend is there: the batch's cycle fills to the Доза of 12 kg.
    QWidget* chartWidget = &chart;
    chartWidget->repaint();
    double highest = 0.0;
    for (const TrendColumn& c : chart.columns()) {
      if (c.hasWeight) highest = std::max(highest, c.max);
    }
    QVERIFY(highest > 11.9 && highest < 12.1);
    // The panel says that this is history, and "К текущему" goes back to the live weight.
    auto* history = side.findChild<QLabel*>(QStringLiteral("TrendHistoryLabel"));
    QVERIFY(history && history->isVisible());
    QVERIFY(history->text().contains(
        QDateTime::fromMSecsSinceEpoch(at).toString(QStringLiteral("dd.MM.yyyy"))));
    auto* live = side.findChild<QToolButton*>(QStringLiteral("TrendLiveButton"));
    QVERIFY(live && live->isVisible());
    QTest::mouseClick(live, Qt::LeftButton);
    QVERIFY(chart.following());
    QVERIFY(!history->isVisible());
  }
};

int main(int argc, char* argv[]) {
  // A screen wide enough for the side area, unless the caller chose a platform of its own.
  QTemporaryDir configDir;
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.isEmpty() || platform == "offscreen") {
    const QString config = configDir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (file.open(QIODevice::WriteOnly)) {
      file.write(R"({"screens":[{"name":"wide","x":0,"y":0,"width":1280,"height":1024,)"
                 R"("logicalDpi":96,"dpr":1}]})");
      file.close();
      qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    }
  }
  QApplication app(argc, argv);
  QStandardPaths::setTestModeEnabled(true);  // the own window's place, not the user's
  TstSideArea test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_sidearea.moc"

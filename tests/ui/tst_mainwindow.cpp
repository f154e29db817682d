// The console window at start, and the console driving it through its display elements.

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QtTest>

#include "BevelPanel.h"
#include "FakePlatform.h"
#include "GroupFrame.h"
#include "MainWindow.h"
#include "WghtMain.h"
#include "WindowRig.h"

using namespace ormik;
using Cut = BevelPanel::Cut;
using testkit::WindowRig;

namespace {

// Colours are spelled out as RGB here, so a check such as the one after SetColour(kColourAqua)
// compares against a value that does not come from the console's own constant.
const QColor kTeal(0, 128, 128);
const QColor kSilver(192, 192, 192);
const QColor kNavy(0, 0, 128);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kAqua(0, 255, 255);

// Bevels of an element that has none to speak of (labels, frames, the edit box).
constexpr int kNoBevel = -1;

// Which element of the console's bundle carries a name of the layout.
DisplayElement* elementNamed(WghtElements& e, const QString& name) {
  // The list macro expands ORMIK_NAMED_ELEMENT for its entries, and one token yields both the
  // string and the member's address. A name therefore cannot drift away from the element it stands
  // for, and an element added to the list is found here without further edits.
  const std::pair<const char*, DisplayElement*> all[] = {
#define ORMIK_NAMED_ELEMENT(kind, name) {#name, &e.name},
      ORMIK_FORM_ELEMENTS(ORMIK_NAMED_ELEMENT)
#undef ORMIK_NAMED_ELEMENT
  };
  // A linear search is enough for a test, and the comparison is exact and case-sensitive.
  for (const auto& [n, element] : all)
    if (name == QLatin1String(n)) return element;
  // An unknown name gives null. elementsDriveTheirWidgets checks for that, while
  // bevelsLookRaisedOrPressed dereferences the result at once, so the names in its data must be in
  // the layout list.
  return nullptr;
}

// Reads the shown text whichever widget class carries it, since the classes share no common
// accessor. A widget of another class, or a null pointer, falls through the casts to the marker
// text, which stands out in a failed comparison where an empty string could pass for an empty
// caption.
QString captionOf(const QWidget* w) {
  if (auto* p = qobject_cast<const BevelPanel*>(w)) return p->caption();
  if (auto* g = qobject_cast<const GroupFrame*>(w)) return g->title();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  return QStringLiteral("<no caption>");
}

// A line edit fills its field with the Base role, while the other widgets here take their
// background from Window, so one role would not do for both.
QColor backgroundOf(const QWidget* w) {
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->palette().color(QPalette::Base);
  return w->palette().color(QPalette::Window);
}

// The same split as in backgroundOf: Text goes with Base, WindowText with Window.
QColor textColourOf(const QWidget* w) {
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->palette().color(QPalette::Text);
  return w->palette().color(QPalette::WindowText);
}

}  // namespace

// Each test slot builds its own window or rig, so no state passes from one to the next and they
// can run alone. A slot ending in _data fills the table for the slot of the same name without the
// suffix, which then runs once per row. In many tables the row's tag is also the objectName of the
// widget under test, so renaming a widget means renaming its rows.
class TestMainWindow : public QObject {
  Q_OBJECT

 private slots:
  void window();
  void restoredWindowScrollsSideways();
  void layoutAtStart_data();
  void layoutAtStart();
  void bareLayoutHidesTheInformationLine();
  void statusBar();
  void clockNotesEndInAnEllipsisWhereThePanelIsNarrow();
  void fontsShowCyrillic();
  void textsFitTheirControls_data();
  void textsFitTheirControls();
  void bevelsLookRaisedOrPressed_data();
  void bevelsLookRaisedOrPressed();
  void elementsDriveTheirWidgets_data();
  void elementsDriveTheirWidgets();
  void alarmBannerReplacesWeightAndSum();
  void tickShowsClockInStatusBar();
  void panelZeroAsksForThePortChooser_data();
  void panelZeroAsksForThePortChooser();
  void panelZeroTooltipTellsHowToChooseAndGetAccess();
  void commandPanelClickQueuesCommand_data();
  void commandPanelClickQueuesCommand();
  void headerClicks();
  void nameClickOpensEditOverValue_data();
  void nameClickOpensEditOverValue();
  void enterReachesConsoleOnce();
  void strayReleaseIsNoKeyUp();
  void escapeCancelsEntry();
  void doubleClickAbandonsEntry();
};

void TestMainWindow::window() {
  MainWindow window;
  QCOMPARE(window.windowTitle(), QStringLiteral("В Е С Ы      ОРМИК"));
  // The state is a set of flags, so the maximised bit is tested on its own instead of comparing
  // the whole value.
  QVERIFY(window.windowState() & Qt::WindowMaximized);
  // The size the window takes when it leaves the maximised state. Its 562 pixels are less than the
  // layout's 604, which is what restoredWindowScrollsSideways relies on.
  QCOMPARE(window.normalGeometry(), QRect(224, 80, 562, 478));
  QVERIFY(window.windowIcon().availableSizes().contains(QSize(32, 32)));
  QCOMPARE(window.font().pixelSize(), 11);

  // Only the parameter edit box takes the keyboard focus.
  const auto widgets = window.findChildren<QWidget*>();
  // Skipped are the edit box, the containers around it, scroll bars and hidden widgets. What
  // remains must refuse focus, or a click on a panel could take the keyboard away from an entry in
  // progress.
  for (QWidget* w : widgets) {
    if (w->objectName() == QLatin1String("WghtParamEdit")) continue;
    if (w->isAncestorOf(window.findChild<QWidget*>(QStringLiteral("WghtParamEdit")))) continue;
    // The window is never shown in this test, so isVisible() would be false for all of its
    // children. isVisibleTo() asks instead whether the widget would appear if the window were
    // shown.
    if (qobject_cast<QScrollBar*>(w) || !w->isVisibleTo(&window)) continue;
    QVERIFY2(w->focusPolicy() == Qt::NoFocus, qPrintable(w->objectName()));
  }
}

void TestMainWindow::restoredWindowScrollsSideways() {
  // The restored window is narrower than the layout, not lower.
  WindowRig rig;
  // The window starts maximised, where the layout may fit whole; showNormal() brings it to its
  // narrower restored size.
  rig.window.showNormal();
  QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
  auto* scroll = rig.widget<QScrollArea>(QStringLiteral("FormScrollArea"));
  // The scroll bar appears once the resize has been laid out, which may take some turns of the
  // event loop, hence the retrying check.
  QTRY_VERIFY(scroll->horizontalScrollBar()->isVisible());
  QVERIFY(!scroll->verticalScrollBar()->isVisible());
  // The width follows from the layout: the right-hand group boxes start at x = 470 and are 134
  // wide, and 470 + 134 = 604.
  QCOMPARE(scroll->widget()->size(), QSize(604, 443));
}

// One row per widget, tagged with its objectName. Geometry is relative to the container named in
// the row, not to the window, so moving a group box leaves the rows of its children as they are.
void TestMainWindow::layoutAtStart_data() {
  QTest::addColumn<QString>("container");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<bool>("visible");
  QTest::addColumn<QColor>("background");
  QTest::addColumn<QColor>("text");
  QTest::addColumn<int>("fontPixels");
  QTest::addColumn<bool>("bold");
  QTest::addColumn<bool>("italic");
  QTest::addColumn<int>("outer");
  QTest::addColumn<int>("inner");
  QTest::addColumn<int>("bevelWidth");

  // These three depend on the style and platform, so they are read from the running application;
  // fixed numbers would fail on another desktop.
  const QColor face = QApplication::palette().color(QPalette::Button);
  const QColor windowText = QApplication::palette().color(QPalette::WindowText);
  const QColor base = QApplication::palette().color(QPalette::Base);
  const QString window = QStringLiteral("Form");
  // The bevel columns are plain int so that kNoBevel can stand beside the Cut values.
  const int none = int(Cut::None), up = int(Cut::Raised), down = int(Cut::Lowered);

  // clang-format off
  QTest::newRow("HeadPanel") << window << QRect(116, 10, 410, 30) << "В е с ы    ОРМИК" << true << kTeal << kWhite << 32 << true << true << none << none << 1;
  QTest::newRow("WeightGroupBox") << window << QRect(10, 50, 460, 207) << "Весы" << true << kTeal << kBlue << 16 << true << false << kNoBevel << kNoBevel << kNoBevel;
  QTest::newRow("WeightHeadPanel") << "WeightGroupBox" << QRect(8, 21, 448, 30) << "  Текущий вес  |        С у м м а          |    И т о г о" << true << kSilver << kNavy << 16 << true << false << up << up << 2;
  // The three value panels adjoin under the header: 8 + 130 = 138, 138 + 170 = 308, and 308 + 148
  // = 456, which is also where the header ends (8 + 448). Changing one width means shifting its
  // neighbours.
  QTest::newRow("WeightWPanel") << "WeightGroupBox" << QRect(8, 53, 130, 30) << "0.000" << true << kWhite << kNavy << 16 << true << false << up << none << 1;
  QTest::newRow("WeightSPanel") << "WeightGroupBox" << QRect(138, 53, 170, 30) << "0.000" << true << kWhite << kNavy << 16 << true << false << up << none << 1;
  QTest::newRow("WeightSsPanel") << "WeightGroupBox" << QRect(308, 53, 148, 30) << "000" << true << kWhite << kNavy << 16 << true << false << up << none << 1;
  // Hidden at start and laid over the weight and sum panels: it begins at x = 8 like the first and
  // is 130 + 170 = 300 wide.
  QTest::newRow("AvarTrmnlLabel") << "WeightGroupBox" << QRect(8, 53, 300, 30) << "АВАРИЯ" << false << kWhite << kRed << 16 << true << false << kNoBevel << kNoBevel << kNoBevel;
  // Lowered by the console's start-up, and the line below it shown.
  QTest::newRow("InfHeadPanel") << "WeightGroupBox" << QRect(8, 128, 448, 30) << "Вспомогательная  Информация" << true << face << kNavy << 19 << true << false << down << down << 2;
  QTest::newRow("InfPanel") << "WeightGroupBox" << QRect(8, 158, 448, 30) << "00000000" << true << kWhite << kNavy << 23 << true << false << up << none << 1;
  QTest::newRow("WghtDriverGroupBox") << window << QRect(470, 51, 134, 118) << "Управление" << true << kTeal << kBlue << 15 << false << false << kNoBevel << kNoBevel << kNoBevel;
  QTest::newRow("WghtParamDesignedCleanPanel") << "WghtDriverGroupBox" << QRect(2, 20, 130, 24) << "Обнулить" << true << face << windowText << 12 << true << false << up << up << 2;
  QTest::newRow("WghtParamDesignedCleanSsPanel") << "WghtDriverGroupBox" << QRect(2, 44, 130, 24) << "Обнулить Итог" << true << face << windowText << 12 << true << false << up << up << 2;
  QTest::newRow("WghtParamDesignedInPanel") << "WghtDriverGroupBox" << QRect(2, 68, 130, 24) << "Пуск" << true << face << windowText << 12 << true << false << up << up << 2;
  QTest::newRow("WghtParamDesignedOutPanel") << "WghtDriverGroupBox" << QRect(2, 92, 130, 24) << "Стоп" << true << face << windowText << 12 << true << false << up << up << 2;
  QTest::newRow("WghtParamGroupBox") << window << QRect(470, 170, 134, 85) << "Параметры" << true << kTeal << kBlue << 15 << false << false << kNoBevel << kNoBevel << kNoBevel;
  QTest::newRow("WghtParamDesignedMinPanel") << "WghtParamGroupBox" << QRect(2, 17, 58, 22) << "Остаток" << true << face << windowText << 12 << true << false << up << up << 2;
  QTest::newRow("WghtParamDesignedDozaPanel") << "WghtParamGroupBox" << QRect(2, 39, 58, 22) << "Доза" << true << face << windowText << 12 << true << false << up << up << 2;
  QTest::newRow("WghtParamDesignedMaxPanel") << "WghtParamGroupBox" << QRect(2, 61, 58, 22) << "Предел" << true << face << windowText << 12 << true << false << up << up << 2;
  // Value panels share the tops of their name panels, 17, 39 and 61, a step equal to the 22-pixel
  // row height, so the rows touch without gaps.
  QTest::newRow("WghtParamMinPanel") << "WghtParamGroupBox" << QRect(61, 17, 70, 22) << "1.50" << true << kWhite << windowText << 12 << true << false << up << none << 1;
  QTest::newRow("WghtParamDozaPanel") << "WghtParamGroupBox" << QRect(61, 39, 70, 22) << "10.00" << true << kWhite << windowText << 12 << true << false << up << none << 1;
  QTest::newRow("WghtParamMaxPanel") << "WghtParamGroupBox" << QRect(61, 61, 70, 22) << "500" << true << kWhite << windowText << 12 << true << false << up << none << 1;
  // At start the hidden edit box lies on the top row; nameClickOpensEditOverValue checks that it
  // moves to the row being edited.
  QTest::newRow("WghtParamEdit") << "WghtParamGroupBox" << QRect(61, 17, 70, 21) << "1" << false << base << QApplication::palette().color(QPalette::Text) << 12 << true << false << kNoBevel << kNoBevel << kNoBevel;
  QTest::newRow("LookLabel") << window << QRect(136, 304, 74, 16) << "LookLabel" << false << kWhite << kNavy << 13 << true << false << kNoBevel << kNoBevel << kNoBevel;
  // clang-format on
}

void TestMainWindow::layoutAtStart() {
  QFETCH(QString, container);
  QFETCH(QRect, geometry);
  QFETCH(QString, caption);
  QFETCH(bool, visible);
  QFETCH(QColor, background);
  QFETCH(QColor, text);
  QFETCH(int, fontPixels);
  QFETCH(bool, bold);
  QFETCH(bool, italic);
  QFETCH(int, outer);
  QFETCH(int, inner);
  QFETCH(int, bevelWidth);

  // The rig brings a started console along with the window, so the table holds the state after
  // start-up, not that of a bare MainWindow. The window must really be shown, because isVisible()
  // is compared below.
  WindowRig rig;
  QVERIFY(rig.showAndActivate());
  const QWidget* w = rig.widget(QString::fromLatin1(QTest::currentDataTag()));

  // Checked ahead of the geometry, whose coordinates mean something only within the right parent.
  QCOMPARE(w->parentWidget()->objectName(), container);
  QCOMPARE(w->geometry(), geometry);
  QCOMPARE(captionOf(w), caption);
  QCOMPARE(w->isVisible(), visible);
  QCOMPARE(backgroundOf(w), background);
  QCOMPARE(textColourOf(w), text);
  QCOMPARE(w->font().pixelSize(), fontPixels);
  QCOMPARE(w->font().bold(), bold);
  QCOMPARE(w->font().italic(), italic);
  if (auto* panel = qobject_cast<const BevelPanel*>(w)) {
    QCOMPARE(int(panel->bevelOuter()), outer);
    QCOMPARE(int(panel->bevelInner()), inner);
    QCOMPARE(panel->bevelWidth(), bevelWidth);
  } else {
    // A widget that is no BevelPanel has no bevels to compare. This catches a row that expects
    // bevels from a widget that cannot have them, which would otherwise pass unnoticed.
    QCOMPARE(outer, kNoBevel);
  }
  // Backgrounds of their own are painted; the frames show the window's teal through.
  if (!qobject_cast<const GroupFrame*>(w) && !qobject_cast<const QLineEdit*>(w))
    QVERIFY(w->autoFillBackground());
}

void TestMainWindow::bareLayoutHidesTheInformationLine() {
  // Before the console starts: its start-up is what shows the line and lowers its header.
  MainWindow window;
  auto* inf = window.findChild<BevelPanel*>(QStringLiteral("InfPanel"));
  auto* head = window.findChild<BevelPanel*>(QStringLiteral("InfHeadPanel"));
  // isHidden() is true for a widget that was itself hidden. In this window, which is never shown,
  // !isVisible() would hold for any child and prove nothing.
  QVERIFY(inf->isHidden());
  QCOMPARE(head->bevelOuter(), Cut::Raised);
  QCOMPARE(head->bevelInner(), Cut::Raised);
}

void TestMainWindow::statusBar() {
  WindowRig rig;
  QVERIFY(rig.showAndActivate());
  QStatusBar* bar = rig.window.statusBar();
  auto* panel0 = rig.widget<QLabel>(QStringLiteral("StatusPanel0"));
  auto* panel1 = rig.widget<QLabel>(QStringLiteral("StatusPanel1"));

  QCOMPARE(bar->height(), 19);
  // QRect::bottom() is top + height - 1, the last row inside the rectangle, and the same
  // convention on both sides makes equality mean that the bar touches the window's lower edge.
  QCOMPARE(bar->geometry().bottom(), rig.window.rect().bottom());
  QCOMPARE(bar->width(), rig.window.width());
  QVERIFY(bar->isSizeGripEnabled());
  QCOMPARE(bar->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
  QCOMPARE(panel0->width(), 350);
  QCOMPARE(panel0->text(), QString());
  QCOMPARE(panel1->text(), QStringLiteral("   00:00:00"));
  // Position and size are brought into the bar's own coordinates, so the comparison does not
  // depend on which widget is the panel's direct parent.
  const QRect panel1InBar(panel1->mapTo(bar, QPoint(0, 0)), panel1->size());
  QVERIFY(panel1InBar.left() >= panel0->geometry().right());
  QVERIFY(panel1->width() > bar->width() - 350 - 40);  // the rest of the bar, less the grip
  for (QLabel* panel : {panel0, panel1}) {
    QCOMPARE(panel->frameShadow(), QFrame::Sunken);
    // Alignment also carries a vertical flag, so only the left bit is tested.
    QVERIFY(panel->alignment() & Qt::AlignLeft);
  }

  rig.window.setLinkStatus(QStringLiteral("COM1 открыт"));
  QCOMPARE(panel0->text(), QStringLiteral("COM1 открыт"));
}

// The rights and the plant database's lag after the clock: whole in a wide window; in the
// restored one ended by "…" inside the panel rather than cut at its edge, whole in the tooltip.
void TestMainWindow::clockNotesEndInAnEllipsisWhereThePanelIsNarrow() {
  WindowRig rig;
  rig.window.showNormal();
  QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
  auto* panel1 = rig.widget<QLabel>(QStringLiteral("StatusPanel1"));
  const QString rights = QStringLiteral("права не настроены");
  const QString lag = QStringLiteral("База завода: отстаёт на 1 234 записи, 3 мин");
  rig.window.setRolesStatus(rights, QStringLiteral("Файла ролей нет"));
  rig.window.setPlantDbStatus(lag, true);
  // Captures the label's pointer and not its text, so each call measures what is shown at that
  // moment, with the font the label has then.
  const auto fits = [panel1] {
    return QFontMetrics(panel1->font()).horizontalAdvance(panel1->text()) <=
           panel1->contentsRect().width();
  };
  QVERIFY2(panel1->text().startsWith(QStringLiteral("   00:00:00    права")),
           qPrintable(panel1->text()));
  QVERIFY2(panel1->text().endsWith(QChar(0x2026)), qPrintable(panel1->text()));
  QVERIFY(fits());
  // The tooltip has an order of its own: the rights, then the lag, and last the detail given as
  // the second argument of setRolesStatus, which does not appear in the panel.
  QCOMPARE(panel1->toolTip(), rights + u'\n' + lag + QStringLiteral("\nФайла ролей нет"));

  // Wide enough for both notes. The text is recomputed when the resize reaches the panel, so the
  // comparison retries. Four spaces separate the clock from the rights and the rights from the
  // lag.
  rig.window.resize(1600, rig.window.height());
  QTRY_COMPARE(panel1->text(),
               QStringLiteral("   00:00:00    ") + rights + QStringLiteral("    ") + lag);
  QVERIFY(fits());
  // Caught up: the lag leaves the bar, the rights stay.
  rig.window.setPlantDbStatus(QStringLiteral("База завода: журнал передан (db:5432/plant)"), false);
  // With false as the second argument the message is kept out of the bar although it is not empty,
  // and the separator before it goes too.
  QCOMPARE(panel1->text(), QStringLiteral("   00:00:00    ") + rights);
}

void TestMainWindow::fontsShowCyrillic() {
  WindowRig rig;
  for (const QWidget* w : rig.window.findChildren<QWidget*>()) {
    // Asks the font each widget really uses, as a family or size set on one widget can resolve to
    // a font without Cyrillic while the others have it. An upper-case and a lower-case letter
    // serve as samples.
    const QFontMetrics metrics(w->font());
    QVERIFY2(metrics.inFontUcs4(U'Ж') && metrics.inFontUcs4(U'ы'), qPrintable(w->objectName()));
  }
}

void TestMainWindow::textsFitTheirControls_data() {
  QTest::addColumn<QString>("text");
  // Takes the caption from a fresh window, so a reworded caption is measured without touching this
  // table. The text is returned by value and outlives the window, which is destroyed when the
  // lambda ends.
  const auto startCaption = [](const char* name) {
    MainWindow window;
    return captionOf(window.findChild<QWidget*>(QLatin1String(name)));
  };
  for (const char* name :
       {"HeadPanel", "WeightHeadPanel", "InfHeadPanel", "WghtParamDesignedCleanPanel",
        "WghtParamDesignedCleanSsPanel", "WghtParamDesignedInPanel", "WghtParamDesignedOutPanel",
        "WghtParamDesignedMinPanel", "WghtParamDesignedDozaPanel", "WghtParamDesignedMaxPanel"})
    QTest::newRow(name) << startCaption(name);
  // The widest texts the console writes in their formats.
  QTest::newRow("WeightWPanel") << " 1234,567кГ";
  QTest::newRow("WeightSPanel") << "123456,78кГ";
  QTest::newRow("WeightSsPanel") << "2147483,647т";
  QTest::newRow("InfPanel") << "DDDDDDDDDDDDDDDDDDDD";
  QTest::newRow("WghtParamMinPanel") << " 9999,999";
  QTest::newRow("WghtParamDozaPanel") << "0,0,0,00";
  QTest::newRow("WghtParamMaxPanel") << "9999999";
  QTest::newRow("AvarTrmnlLabel") << "Не закрыта ВЫПУСКНАЯ заслонка.";
}

void TestMainWindow::textsFitTheirControls() {
  QFETCH(QString, text);
  MainWindow window;
  const QWidget* w = window.findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
  // Room is the width less what the bevels take on both sides. A panel 448 wide with an outer and
  // an inner bevel of width 2 keeps 448 - 2 * 2 * 2 = 440; one 130 wide with a single bevel of
  // width 1 keeps 130 - 2 * 1 * 1 = 128. Widgets without bevels keep their full width.
  int room = w->width();
  if (auto* panel = qobject_cast<const BevelPanel*>(w)) {
    const int bevels =
        int(panel->bevelOuter() != Cut::None) + int(panel->bevelInner() != Cut::None);
    room -= 2 * bevels * panel->bevelWidth();
  }
  const QFontMetrics metrics(w->font());
  QVERIFY2(
      metrics.horizontalAdvance(text) <= room,
      qPrintable(QStringLiteral("%1 px for %2 px").arg(metrics.horizontalAdvance(text)).arg(room)));
  // The height is that of the ink of this very text, not the font's line height, which includes
  // space for accents and descenders the text may not have.
  QVERIFY(metrics.tightBoundingRect(text).height() <= w->height());
}

void TestMainWindow::bevelsLookRaisedOrPressed_data() {
  QTest::addColumn<QString>("panel");
  QTest::addColumn<int>("bevel");
  // Each panel gets two rows, so here the tag is no longer the widget's name and the name travels
  // in a column of its own.
  for (const char* name : {"WghtParamDesignedInPanel", "WeightHeadPanel", "WeightWPanel"}) {
    QTest::addRow("%s raised", name) << name << int(Bevel::Raised);
    QTest::addRow("%s lowered", name) << name << int(Bevel::Lowered);
  }
}

// Lit from the top left: a raised panel has a light top edge and a dark bottom edge, a
// pressed one the other way round.
void TestMainWindow::bevelsLookRaisedOrPressed() {
  QFETCH(QString, panel);
  QFETCH(int, bevel);
  WindowRig rig;
  // Goes through the console's element rather than the widget's setters, so the translation from
  // Bevel to the widget's Cut is tested along with the painting.
  elementNamed(rig.window.elements(), panel)->SetBevels(Bevel(bevel));
  // grab() renders the panel into a pixmap by itself, so the window need not be on screen.
  const QImage image = rig.panel(panel)->grab().toImage();
  // The edges are sampled at their midpoints, well away from the corners where light and dark
  // sides meet.
  const int middle = image.width() / 2;
  const int top = qGray(image.pixel(middle, 0));
  const int bottom = qGray(image.pixel(middle, image.height() - 1));
  const int left = qGray(image.pixel(0, image.height() / 2));
  const int right = qGray(image.pixel(image.width() - 1, image.height() / 2));
  if (Bevel(bevel) == Bevel::Raised) {
    // Grey runs from 0 to 255; the margin of 40 demands a difference that can be seen, not merely
    // a different shade.
    QVERIFY(top > bottom + 40);
    QVERIFY(left > right + 40);
  } else {
    QVERIFY(bottom > top + 40);
    QVERIFY(right > left + 40);
  }
}

// hasBevels separates the BevelPanel elements from the two labels and the edit box, for which
// colour and bevels are not checked.
void TestMainWindow::elementsDriveTheirWidgets_data() {
  QTest::addColumn<bool>("hasBevels");
  for (const char* name :
       {"WeightWPanel", "WeightSPanel", "WeightSsPanel", "WeightHeadPanel", "InfHeadPanel",
        "InfPanel", "WghtParamDesignedCleanPanel", "WghtParamDesignedCleanSsPanel",
        "WghtParamDesignedInPanel", "WghtParamDesignedOutPanel", "WghtParamDesignedMinPanel",
        "WghtParamDesignedDozaPanel", "WghtParamDesignedMaxPanel", "WghtParamMinPanel",
        "WghtParamDozaPanel", "WghtParamMaxPanel"})
    QTest::newRow(name) << true;
  QTest::newRow("AvarTrmnlLabel") << false;
  QTest::newRow("WghtParamEdit") << false;
  QTest::newRow("LookLabel") << false;
}

void TestMainWindow::elementsDriveTheirWidgets() {
  QFETCH(bool, hasBevels);
  WindowRig rig;
  QVERIFY(rig.showAndActivate());
  const QString name = QString::fromLatin1(QTest::currentDataTag());
  DisplayElement* element = elementNamed(rig.window.elements(), name);
  QVERIFY(element);
  QWidget* w = rig.widget(name);

  // Leading spaces and Cyrillic letters must survive the way to the widget and back: the console
  // pads its numbers with spaces, and it reads its own text again through Text().
  element->SetCaption("  1,250кГ т");
  QCOMPARE(captionOf(w), QStringLiteral("  1,250кГ т"));
  QCOMPARE(element->Text(), std::string("  1,250кГ т"));

  // Shown first and hidden second, because some of these widgets are hidden at start; in this
  // order both calls have to take effect.
  element->SetVisible(true);
  QVERIFY(w->isVisible());
  element->SetVisible(false);
  QVERIFY(w->isHidden());

  // Remembered before the move, since SetTop may change the vertical position only.
  const int left = w->x();
  element->SetTop(39);
  QCOMPARE(w->pos(), QPoint(left, 39));

  element->SetHint("5 цифр: ddd,dd");
  QCOMPARE(w->toolTip(), QStringLiteral("5 цифр: ddd,dd"));
  element->SetHint("");
  QVERIFY(w->toolTip().isEmpty());

  if (hasBevels) {
    auto* panel = qobject_cast<BevelPanel*>(w);
    element->SetColour(kColourAqua);
    QCOMPARE(panel->background(), kAqua);
    element->SetColour(kColourWhite);
    QCOMPARE(panel->background(), kWhite);
    // One call on the element has to set both the outer and the inner cut. Lowered comes first
    // because most of these panels start with a raised outer bevel, so each step is a real change.
    element->SetBevels(Bevel::Lowered);
    QCOMPARE(panel->bevelOuter(), Cut::Lowered);
    QCOMPARE(panel->bevelInner(), Cut::Lowered);
    element->SetBevels(Bevel::Raised);
    QCOMPARE(panel->bevelOuter(), Cut::Raised);
    QCOMPARE(panel->bevelInner(), Cut::Raised);
  }
}

void TestMainWindow::alarmBannerReplacesWeightAndSum() {
  WindowRig rig;
  QVERIFY(rig.showAndActivate());
  auto* banner = rig.widget<QLabel>(QStringLiteral("AvarTrmnlLabel"));
  BevelPanel* weight = rig.panel(QStringLiteral("WeightWPanel"));
  BevelPanel* sum = rig.panel(QStringLiteral("WeightSPanel"));
  // The weight panel spans x = 8 to 138 and the sum panel 138 to 308, so their union is 300 wide
  // at x = 8. Were the banner smaller, a gap would show where the hidden panels had been.
  QCOMPARE(banner->geometry(), weight->geometry().united(sum->geometry()));

  rig.console.AvarWarning(8);
  QVERIFY(banner->isVisible());
  QCOMPARE(banner->text(), QStringLiteral("ОШИБКА при ПРИЕМЕ"));
  QVERIFY(!weight->isVisible());
  QVERIFY(!sum->isVisible());
  QVERIFY(rig.panel(QStringLiteral("WeightSsPanel"))->isVisible());

  // Zero takes the banner away and must bring back both panels that the warning hid; the total was
  // never covered and stays visible throughout.
  rig.console.AvarVisible(0);
  QVERIFY(!banner->isVisible());
  QVERIFY(weight->isVisible());
  QVERIFY(sum->isVisible());
}

void TestMainWindow::tickShowsClockInStatusBar() {
  WindowRig rig;
  auto* clock = rig.widget<QLabel>(QStringLiteral("StatusPanel1"));
  // Time comes from the rig's clock and the tick is called by hand, so the result does not depend
  // on the real time or on a running timer. The 100 ms do not show, as the text has whole seconds.
  rig.clock.ms += 100;
  rig.console.TimerTimer();
  QVERIFY2(clock->text().startsWith(QStringLiteral("   Время :")), qPrintable(clock->text()));
  QVERIFY(clock->text().endsWith(QStringLiteral("8:00:00")));
}

void TestMainWindow::commandPanelClickQueuesCommand_data() {
  QTest::addColumn<int>("command");
  QTest::newRow("WghtParamDesignedCleanPanel") << int(CmdZero);
  QTest::newRow("WghtParamDesignedCleanSsPanel") << int(CmdZeroTotal);
  QTest::newRow("WghtParamDesignedInPanel") << int(CmdStart);
  QTest::newRow("WghtParamDesignedOutPanel") << int(CmdStop);
}

void TestMainWindow::commandPanelClickQueuesCommand() {
  QFETCH(int, command);
  WindowRig rig;
  QVERIFY(rig.showAndActivate());
  BevelPanel* panel = rig.panel(QString::fromLatin1(QTest::currentDataTag()));
  // The command panels start raised. Lowering them first makes the last two checks meaningful: the
  // click itself has to bring the bevels back up.
  panel->setBevelOuter(Cut::Lowered);
  panel->setBevelInner(Cut::Lowered);

  // Pressed inside and released outside is no click.
  QTest::mousePress(panel, Qt::LeftButton);
  // The point is in the panel's coordinates, so negative values lie above and to the left of it.
  QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(-5, -5));
  QCOMPARE(int(rig.console.PendCmd), 0);

  QTest::mouseClick(panel, Qt::LeftButton);
  QCOMPARE(int(rig.console.PendCmd), command);
  QCOMPARE(panel->bevelOuter(), Cut::Raised);
  QCOMPARE(panel->bevelInner(), Cut::Raised);
}

void TestMainWindow::headerClicks() {
  WindowRig rig;
  QVERIFY(rig.showAndActivate());
  BevelPanel* weightHead = rig.panel(QStringLiteral("WeightHeadPanel"));
  QTest::mouseClick(weightHead, Qt::LeftButton);
  QCOMPARE(weightHead->bevelOuter(), Cut::Lowered);
  // The click queues no controller command of its own here; it is seen as a request flag on the
  // console, next to the lowered bevel that shows it to the operator.
  QCOMPARE(int(rig.console.ReReadReq), 1);

  BevelPanel* infHead = rig.panel(QStringLiteral("InfHeadPanel"));
  BevelPanel* inf = rig.panel(QStringLiteral("InfPanel"));
  // After start-up the line is shown and its header lowered, so the first click hides and the
  // second shows. The bevel has to follow the line both times.
  QTest::mouseClick(infHead, Qt::LeftButton);
  QVERIFY(!inf->isVisible());
  QCOMPARE(infHead->bevelOuter(), Cut::Raised);
  QTest::mouseClick(infHead, Qt::LeftButton);
  QVERIFY(inf->isVisible());
  QCOMPARE(infHead->bevelOuter(), Cut::Lowered);
}

// The tag is the name panel to click; the columns give the value panel it belongs to and the
// number ParamEdit must hold while that parameter is edited.
void TestMainWindow::nameClickOpensEditOverValue_data() {
  QTest::addColumn<QString>("valuePanel");
  QTest::addColumn<int>("param");
  QTest::newRow("WghtParamDesignedMinPanel") << "WghtParamMinPanel" << 1;
  QTest::newRow("WghtParamDesignedDozaPanel") << "WghtParamDozaPanel" << 2;
  QTest::newRow("WghtParamDesignedMaxPanel") << "WghtParamMaxPanel" << 3;
}

void TestMainWindow::nameClickOpensEditOverValue() {
  QFETCH(QString, valuePanel);
  QFETCH(int, param);
  WindowRig rig;
  QVERIFY(rig.showAndActivate());
  auto* edit = rig.widget<QLineEdit>(QStringLiteral("WghtParamEdit"));
  BevelPanel* value = rig.panel(valuePanel);

  QTest::mouseClick(rig.panel(QString::fromLatin1(QTest::currentDataTag())), Qt::LeftButton);
  QCOMPARE(int(rig.console.ParamEdit), param);
  QVERIFY(edit->isVisible());
  QVERIFY(!value->isVisible());
  // The box opens empty instead of offering the old value, so what is typed replaces the parameter
  // and is not appended to it.
  QCOMPARE(edit->text(), QString());
  // Focus can arrive after the click has returned, so the check retries.
  QTRY_VERIFY(edit->hasFocus());
  // The box covers the value panel's row, one pixel lower than the panel.
  QCOMPARE(edit->geometry(), value->geometry().adjusted(0, 0, 0, -1));
}

void TestMainWindow::enterReachesConsoleOnce() {
  WindowRig rig;
  QVERIFY(rig.showAndActivate());
  auto* edit = rig.widget<QLineEdit>(QStringLiteral("WghtParamEdit"));
  QTest::mouseClick(rig.panel(QStringLiteral("WghtParamDesignedMinPanel")), Qt::LeftButton);
  QTRY_VERIFY(edit->hasFocus());

  // A refused entry is cut back to its digits and stays open; had Enter reached the
  // console twice, the second would have committed the digits.
  QTest::keyClicks(edit, QStringLiteral("12a"));
  // Return on the main keyboard. Qt gives the keypad's key a different code, and both have to end
  // an entry, so this test uses one after the other.
  QTest::keyClick(edit, Qt::Key_Return);
  QVERIFY(edit->isVisible());
  QCOMPARE(edit->text(), QStringLiteral("12"));
  QCOMPARE(int(rig.console.PendCmd), 0);

  QTest::keyClick(edit, Qt::Key_Enter);  // the keypad's Enter
  // The second Enter finds just the digits 12, which are accepted: the box closes, the panel shows
  // them padded to five places as 00012, and the write command is queued.
  QVERIFY(!edit->isVisible());
  QCOMPARE(rig.panel(QStringLiteral("WghtParamMinPanel"))->caption(), QStringLiteral("00012"));
  QCOMPARE(int(rig.console.PendCmd), int(WriteMin));
}

void TestMainWindow::strayReleaseIsNoKeyUp() {
  WindowRig rig;
  QVERIFY(rig.showAndActivate());
  auto* edit = rig.widget<QLineEdit>(QStringLiteral("WghtParamEdit"));
  QTest::mouseClick(rig.panel(QStringLiteral("WghtParamDesignedDozaPanel")), Qt::LeftButton);
  QTRY_VERIFY(edit->hasFocus());
  QTest::keyClicks(edit, QStringLiteral("25"));

  // The release of an Enter pressed elsewhere, as when Enter closes a message box.
  QTest::keyRelease(edit, Qt::Key_Return);
  // An Esc pressed here whose release comes after the focus has left and come back.
  QTest::keyPress(edit, Qt::Key_Escape);
  // The event is delivered directly, so the box's own handling of lost focus runs without
  // depending on a window manager. sendEvent does not take ownership, which is why the event can
  // live on the stack.
  QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(edit, &focusOut);
  QTest::keyRelease(edit, Qt::Key_Escape);

  // Neither release has a matching press made in the box since it last lost focus, so neither may
  // commit or cancel: the box stays open with its 25 and no command is pending.
  QVERIFY(edit->isVisible());
  QCOMPARE(edit->text(), QStringLiteral("25"));
  QCOMPARE(int(rig.console.PendCmd), 0);
}

void TestMainWindow::escapeCancelsEntry() {
  WindowRig rig;
  QVERIFY(rig.showAndActivate());
  auto* edit = rig.widget<QLineEdit>(QStringLiteral("WghtParamEdit"));
  QTest::mouseClick(rig.panel(QStringLiteral("WghtParamDesignedMaxPanel")), Qt::LeftButton);
  QTRY_VERIFY(edit->hasFocus());
  // Digits that differ from the 500 on the panel, so an entry that was taken over by mistake would
  // be seen in the caption.
  QTest::keyClicks(edit, QStringLiteral("777"));
  QTest::keyClick(edit, Qt::Key_Escape);
  // Esc takes the entry back: the panel shows what it showed and nothing is queued.
  QVERIFY(!edit->isVisible());
  QVERIFY(rig.panel(QStringLiteral("WghtParamMaxPanel"))->isVisible());
  QCOMPARE(rig.panel(QStringLiteral("WghtParamMaxPanel"))->caption(), QStringLiteral("500"));
  QCOMPARE(int(rig.console.PendCmd), 0);
}

void TestMainWindow::doubleClickAbandonsEntry() {
  WindowRig rig;
  QVERIFY(rig.showAndActivate());
  auto* edit = rig.widget<QLineEdit>(QStringLiteral("WghtParamEdit"));
  BevelPanel* value = rig.panel(QStringLiteral("WghtParamDozaPanel"));
  QTest::mouseClick(rig.panel(QStringLiteral("WghtParamDesignedDozaPanel")), Qt::LeftButton);
  // The keys are sent to the box itself, so there is no need to wait for the focus here.
  QTest::keyClicks(edit, QStringLiteral("5"));
  // Leaves the entry the way Esc does: the typed 5 is dropped and the panel returns with 10.00.
  QTest::mouseDClick(edit, Qt::LeftButton);
  QVERIFY(!edit->isVisible());
  QVERIFY(value->isVisible());
  QCOMPARE(value->caption(), QStringLiteral("10.00"));
  QCOMPARE(int(rig.console.PendCmd), 0);
}

// Two gestures must raise one request each. The rows with 0 are near misses that a handler
// reacting to any press, any button or the bare letter would fail.
void TestMainWindow::panelZeroAsksForThePortChooser_data() {
  QTest::addColumn<QString>("gesture");
  QTest::addColumn<int>("requests");
  QTest::newRow("left click") << "left click" << 1;
  QTest::newRow("Ctrl+P") << "Ctrl+P" << 1;
  QTest::newRow("right click") << "right click" << 0;
  QTest::newRow("press inside, release outside") << "drag out" << 0;
  QTest::newRow("P alone") << "P" << 0;
}

void TestMainWindow::panelZeroAsksForThePortChooser() {
  QFETCH(QString, gesture);
  QFETCH(int, requests);
  WindowRig rig;
  QVERIFY(rig.showAndActivate());
  auto* panel0 = rig.widget<QLabel>(QStringLiteral("StatusPanel0"));
  const QRect before = panel0->geometry();
  // The spy has to be connected before the gesture, as it records only the signals emitted from
  // then on.
  QSignalSpy spy(&rig.window, &MainWindow::portChooserRequested);
  const QPoint inside = panel0->rect().center();
  if (gesture == "left click") {
    QTest::mouseClick(panel0, Qt::LeftButton, {}, inside);
  } else if (gesture == "right click") {
    QTest::mouseClick(panel0, Qt::RightButton, {}, inside);
  } else if (gesture == "drag out") {
    QTest::mousePress(panel0, Qt::LeftButton, {}, inside);
    // Five pixels beyond the right edge at the same height, so only the horizontal position puts
    // the release outside.
    QTest::mouseRelease(panel0, Qt::LeftButton, {}, QPoint(panel0->width() + 5, inside.y()));
  } else if (gesture == "Ctrl+P") {
    // Sent to the window, not to the panel: the panel takes no focus, so the shortcut must work
    // without it.
    QTest::keyClick(&rig.window, Qt::Key_P, Qt::ControlModifier);
  } else {
    QTest::keyClick(&rig.window, Qt::Key_P);
  }
  QCOMPARE(spy.count(), requests);
  // Asking for the chooser takes the focus from nothing and moves nothing.
  QCOMPARE(panel0->geometry(), before);
  QCOMPARE(panel0->focusPolicy(), Qt::NoFocus);
  QVERIFY(!rig.widget<QWidget>(QStringLiteral("WghtParamEdit"))->isVisible());
}

void TestMainWindow::panelZeroTooltipTellsHowToChooseAndGetAccess() {
  WindowRig rig;
  auto* panel0 = rig.widget<QLabel>(QStringLiteral("StatusPanel0"));
  // The shortcut is mentioned even before a hint has been set.
  QVERIFY2(panel0->toolTip().contains(QStringLiteral("Ctrl+P")), qPrintable(panel0->toolTip()));
  const QString hint = QStringLiteral("Доступ к /dev/ttyUSB0 есть у группы dialout.");
  rig.window.setLinkHint(hint);
  // The hint goes in front of the standing text and does not replace it, so the way to choose a
  // port remains readable.
  QVERIFY(panel0->toolTip().startsWith(hint));
  QVERIFY(panel0->toolTip().contains(QStringLiteral("Ctrl+P")));
  // An empty hint removes the earlier one, so advice about access does not linger once it no
  // longer applies.
  rig.window.setLinkHint({});
  QVERIFY(!panel0->toolTip().contains(QStringLiteral("dialout")));
}

// Supplies main() with a QApplication created before the slots run, which the _data functions need
// for the palette and for building windows. The moc include below is required because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

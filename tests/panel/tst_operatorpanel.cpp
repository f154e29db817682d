// The operator's panel in the maximised console window, with the side area shown, on the
// screen this test's main sets up (1280 x 1024, or ORMIK_PANEL_SCREEN, e.g. 1920x1080): under
// the form and beside the side area, the form exactly as it was, every text whole in its
// label, the weight's digits at least 48 pixels tall; hidden when the window is restored.
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "OffscreenScreen.h"

#include "BevelPanel.h"
#include "DoseBar.h"
#include "FittedLabel.h"
#include "GroupFrame.h"
#include "MainWindow.h"
#include "OperatorPanel.h"
#include "OperatorPanelPlacement.h"
#include "SideArea.h"
#include "SideAreaPlacement.h"

using namespace ormik;

namespace {

QSize ScreenSize() {
  return ormik::test::AskedScreenSize("ORMIK_PANEL_SCREEN");
}

// Everything the form shows of one of its widgets, in window coordinates.
QString Describe(const QWidget* w, const QWidget* window) {
  QString caption;
  if (auto* p = qobject_cast<const BevelPanel*>(w)) {
    caption = p->caption();
  } else if (auto* g = qobject_cast<const GroupFrame*>(w)) {
    caption = g->title();
  } else if (auto* l = qobject_cast<const QLabel*>(w)) {
    caption = l->text();
  } else if (auto* e = qobject_cast<const QLineEdit*>(w)) {
    caption = e->text();
  }
  const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
  return QStringLiteral("%1 [%2,%3 %4x%5] '%6' %7/%8 %9px %10")
      .arg(w->objectName())
      .arg(r.x())
      .arg(r.y())
      .arg(r.width())
      .arg(r.height())
      .arg(caption, w->palette().color(QPalette::Window).name(),
           w->palette().color(QPalette::WindowText).name())
      .arg(w->font().pixelSize())
      .arg(w->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
}

// The form's element table: the form and every named widget in it.
QStringList FormTable(QMainWindow& window) {
  QWidget* form = window.findChild<QWidget*>(QStringLiteral("Form"));
  QStringList table{Describe(form, &window)};
  for (QWidget* w : form->findChildren<QWidget*>()) {
    if (!w->objectName().isEmpty()) table << Describe(w, &window);
  }
  table.sort();
  return table;
}

bool ShowMaximised(QMainWindow& window) {
  window.showMaximized();
  const QSize screen = ScreenSize();
  return QTest::qWaitForWindowExposed(&window) &&
         QTest::qWaitFor([&] { return window.width() >= screen.width() - 80; });
}

ConsoleEvent Weight(double kg, bool dosing) {
  ConsoleEvent e;
  e.kind = ConsoleEventKind::WeightRead;
  e.value = kg;
  e.decimals = 3;
  e.dosing = dosing;
  return e;
}

ConsoleEvent Dose() {
  ConsoleEvent e;
  e.kind = ConsoleEventKind::ParamRead;
  e.param = Param::Dose;
  e.number = 12.0;
  e.text = "12,00";
  return e;
}

ConsoleEvent Timeout() {
  ConsoleEvent e;
  e.kind = ConsoleEventKind::AlarmRaised;
  e.code = 8;
  e.cause = AlarmCause::Timeout;
  e.text = "ОШИБКА при ПРИЕМЕ";
  return e;
}

// Mid-order: two of ten batches done, one of them out of tolerance, the third dosing.
void ShowMidOrder(OperatorPanel& panel, const std::string& product) {
  ProductionOrder order;
  order.id = "З-2026-0417";
  order.product = product;
  order.lot = "П-2026-041";
  order.doseKg = 12.0;
  order.batches = 10;
  order.tolerance = {Tolerance::Unit::Kg, 0.05};
  OrderProgress running(order);
  running.Count(12.02, false);
  running.Count(12.10, false);
  OrderBatch last;
  last.netKg = 12.10;
  last.places = 3;
  last.verdict = BatchVerdict::Over;
  panel.Report(Dose());
  panel.Report(Weight(7.45, true));
  panel.setOrder(running, last);
}

}  // namespace

class TstOperatorPanel : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    const QSize screen = ScreenSize();
    if (QGuiApplication::primaryScreen()->geometry().size() != screen) {
      QSKIP("needs the offscreen screen this test's main sets up");
    }
  }

  void theFormStaysAsItWas() {
    MainWindow plain;
    QVERIFY(ShowMaximised(plain));
    const QStringList before = FormTable(plain);
    QCOMPARE(before.size(), 24);  // the form and its 23 named controls

    MainWindow window;
    auto* side = new SideArea(dir_.filePath(QStringLiteral("journal.sqlite")), &window);
    new SideAreaPlacement(window, *side);
    auto* panel = new OperatorPanel;
    auto* placement = new OperatorPanelPlacement(window, *panel);
    QVERIFY(ShowMaximised(window));
    QCOMPARE(window.size(), plain.size());
    QTRY_VERIFY(panel->isVisible());
    QVERIFY(placement->shown());
    ShowMidOrder(*panel, "Цемент М500");
    QTRY_COMPARE(QString::fromStdString(panel->view().stateText), QStringLiteral("Дозирование"));
    QCOMPARE(FormTable(window), before);
  }

  // Maximised on the whole screen, and as a desktop leaves the window less: a title bar and
  // the desktop's own bars above or below it. With less room the panel is drawn smaller,
  // still whole and still read from across the room.
  void thePanelFitsUnderTheFormBesideTheSideArea_data() {
    QTest::addColumn<int>("taken");
    QTest::newRow("the whole screen") << 0;
    QTest::newRow("a title bar and a desktop bar") << 70;
    QTest::newRow("a title bar and two desktop bars") << 110;
  }
  void thePanelFitsUnderTheFormBesideTheSideArea() {
    QFETCH(int, taken);
    MainWindow window;
    auto* side = new SideArea(dir_.filePath(QStringLiteral("journal.sqlite")), &window);
    new SideAreaPlacement(window, *side);
    auto* panel = new OperatorPanel;
    new OperatorPanelPlacement(window, *panel);
    if (taken == 0) {
      QVERIFY(ShowMaximised(window));
    } else {
      const QSize screen = ScreenSize();
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      window.resize(screen.width(), screen.height() - taken);
      QTRY_COMPARE(window.height(), screen.height() - taken);
    }
    // Once the window has its last size: the panel down to the status bar.
    const auto bottom = [&] {
      return QRect(panel->mapTo(&window, QPoint(0, 0)), panel->size()).bottom();
    };
    QTRY_VERIFY(panel->isVisible() && side->isVisible() &&
                bottom() == window.centralWidget()->geometry().bottom());
    // Its full size where the screen is the window's.
    if (taken == 0) QTRY_COMPARE(panel->sizeScale(), 1.0);
    ShowMidOrder(*panel, "Цемент М500");
    QTRY_COMPARE(QString::fromStdString(panel->view().stateText), QStringLiteral("Дозирование"));

    // Under the form, as wide as it, down to the status bar; clear of the side area.
    QWidget* form = window.findChild<QWidget*>(QStringLiteral("Form"));
    const QRect formRect(form->mapTo(&window, QPoint(0, 0)), form->size());
    const QRect panelRect(panel->mapTo(&window, QPoint(0, 0)), panel->size());
    const QRect sideRect(side->mapTo(&window, QPoint(0, 0)), side->size());
    QCOMPARE(panelRect.topLeft(), formRect.bottomLeft() + QPoint(0, 1));
    QCOMPARE(panelRect.width(), formRect.width());
    QCOMPARE(panelRect.bottom(), window.centralWidget()->geometry().bottom());
    QVERIFY(!panelRect.intersects(formRect));
    QVERIFY(!panelRect.intersects(sideRect));
    QVERIFY(window.rect().contains(panelRect));

    // Every text whole in its label, every label inside the panel.
    const QList<FittedLabel*> labels = panel->findChildren<FittedLabel*>();
    QVERIFY(labels.size() >= 10);
    for (const FittedLabel* label : labels) {
      const QString name = label->fullText();
      QVERIFY2(!label->elided(), qPrintable(name));
      const QRect inPanel(label->mapTo(panel, QPoint(0, 0)), label->size());
      QVERIFY2(panel->rect().contains(inPanel),
               qPrintable(name + QStringLiteral(" at %1,%2 %3x%4 in %5x%6")
                                     .arg(inPanel.x())
                                     .arg(inPanel.y())
                                     .arg(inPanel.width())
                                     .arg(inPanel.height())
                                     .arg(panel->width())
                                     .arg(panel->height())));
      QVERIFY2(
          label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
          qPrintable(name));
      QVERIFY2(label->fontMetrics().height() <= label->contentsRect().height(), qPrintable(name));
    }
    // What a person reads there, whole.
    QStringList texts;
    for (const FittedLabel* label : labels) texts << label->text();
    for (const char* expected :
         {"Дозирование", "Заказ «З-2026-0417»", "Цемент М500", "П-2026-041", "2 из 10",
          "24,120 из 120,000 кг", "12,100 кг", "перевес", "Доза 12,00 кг"}) {
      QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
    }
    QCOMPARE(panel->findChildren<FittedLabel*>().size(), labels.size());

    // The weight: whole, large, navy while confirmed.
    auto* weight = panel->findChild<QLabel*>(QStringLiteral("PanelWeight"));
    QCOMPARE(weight->text(), QStringLiteral("7,450"));
    QVERIFY(weight->fontMetrics().horizontalAdvance(weight->text()) <=
            weight->contentsRect().width());
    QVERIFY(weight->fontMetrics().height() <= weight->height());
    const int digitHeight =
        weight->fontMetrics().tightBoundingRect(QStringLiteral("0123456789")).height();
    QVERIFY2(digitHeight >= 48, qPrintable(QString::number(digitHeight)));
    QVERIFY(panel->rect().contains(QRect(weight->mapTo(panel, QPoint(0, 0)), weight->size())));
    const QColor navy = weight->palette().color(QPalette::WindowText);
    // The bar at 7,45 of 12,00.
    auto* bar = panel->findChild<DoseBar*>();
    QVERIFY(bar->fraction());
    QCOMPARE(*bar->fraction(), 7.45 / 12.0);

    // No reply: the weight turns grey, the state says so, the bar goes.
    panel->Report(Timeout());
    QTRY_COMPARE(QString::fromStdString(panel->view().stateText), QStringLiteral("Нет связи"));
    QCOMPARE(weight->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    QVERIFY(navy != QColor(128, 128, 128));
    QVERIFY(!bar->fraction());
    auto* alarm = panel->findChild<FittedLabel*>(QStringLiteral("PanelAlarm"));
    QCOMPARE(alarm->text(), QStringLiteral("ОШИБКА при ПРИЕМЕ"));
  }

  // A name longer than the panel is shortened with "…" and given whole in the tooltip.
  void aLongNameIsShortenedNotCut() {
    MainWindow window;
    auto* panel = new OperatorPanel;
    new OperatorPanelPlacement(window, *panel);
    QVERIFY(ShowMaximised(window));
    QTRY_VERIFY(panel->isVisible());
    const QString name = QStringLiteral(
        "Смесь сухая строительная штукатурная гипсовая для "
        "машинного нанесения, мешок 30 кг");
    ShowMidOrder(*panel, name.toStdString());
    FittedLabel* product = nullptr;
    QTRY_VERIFY((product = [&]() -> FittedLabel* {
      for (FittedLabel* l : panel->findChildren<FittedLabel*>()) {
        if (l->fullText() == name) return l;
      }
      return nullptr;
    }()));
    QVERIFY(product->elided());
    QVERIFY(product->text().endsWith(QChar(0x2026)));
    QCOMPARE(product->toolTip(), name);
    QVERIFY(product->fontMetrics().horizontalAdvance(product->text()) <=
            product->contentsRect().width());
  }

  void aRestoredWindowHidesThePanel() {
    MainWindow window;
    auto* panel = new OperatorPanel;
    auto* placement = new OperatorPanelPlacement(window, *panel);
    window.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!placement->shown());
    QVERIFY(!panel->isVisible());
    window.showMaximized();
    QTRY_VERIFY(placement->shown());
    QVERIFY(panel->isVisible());
  }
};

int main(int argc, char* argv[]) {
  // The screen asked for, unless the caller chose a platform of its own.
  QTemporaryDir configDir;
  ormik::test::UseOffscreenScreen(ScreenSize(), configDir);
  QApplication app(argc, argv);
  QStandardPaths::setTestModeEnabled(true);
  TstOperatorPanel test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_operatorpanel.moc"

#include "MainWindow.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QStatusBar>
#include <functional>

#include "BevelPanel.h"
#include "EditElement.h"
#include "GroupFrame.h"
#include "LabelElement.h"
#include "LayoutFont.h"
#include "PanelElement.h"
#include "ParamLineEdit.h"
#include "StatusBarLabels.h"
#include "WghtMain.h"
#include "WghtParamRows.h"

namespace ormik {

namespace {

using Cut = BevelPanel::Cut;

const QColor kTeal(0, 128, 128);
const QColor kSilver(192, 192, 192);
const QColor kNavy(0, 0, 128);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kWhite(255, 255, 255);

// Client area the layout is drawn on, above the status bar.
constexpr int kFormWidth = 604;
constexpr int kFormHeight = 443;
constexpr int kStatusBarHeight = 19;
constexpr int kStatusPanel0Width = 350;
// Restored window: outer 570 x 505 at 224, 80; inside a sizeable frame (4 px a side) and
// a 19 px caption that leaves 562 x 478, one scroll bar's height more than the layout.
constexpr QPoint kRestoredPos(224, 80);
constexpr QSize kRestoredClientSize(562, 478);

constexpr QKeyCombination kChoosePortKey = Qt::CTRL | Qt::Key_P;
const QString kChoosePortTip = QStringLiteral("Щелчок или Ctrl+P: выбрать порт");

// How a panel looks at start.
struct PanelLook {
  QColor background;
  QFont font;
  QColor text;
  Cut outer;
  Cut inner;
  Qt::Alignment alignment = Qt::AlignCenter;
};

BevelPanel* makePanel(QWidget* parent, const char* name, const QRect& geometry,
                      const QString& caption, const PanelLook& look) {
  auto* panel = new BevelPanel(parent);
  panel->setObjectName(QLatin1String(name));
  panel->setGeometry(geometry);
  panel->setCaption(caption);
  panel->setBackground(look.background);
  panel->setFont(look.font);
  panel->setTextColour(look.text);
  panel->setBevelOuter(look.outer);
  panel->setBevelInner(look.inner);
  // Two-pixel bevels on the button-like panels, one pixel on the value panels.
  panel->setBevelWidth(look.inner == Cut::Raised ? 2 : 1);
  panel->setAlignment(look.alignment);
  return panel;
}

GroupFrame* makeGroup(QWidget* parent, const char* name, const QRect& geometry,
                      const QString& title, const QFont& font) {
  auto* group = new GroupFrame(parent);
  group->setObjectName(QLatin1String(name));
  group->setGeometry(geometry);
  group->setTitle(title);
  group->setFont(font);
  QPalette p = group->palette();
  p.setColor(QPalette::WindowText, kBlue);
  group->setPalette(p);
  return group;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QRect& geometry, const QString& text,
                  const QFont& font, const QColor& colour) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setGeometry(geometry);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  label->setAutoFillBackground(true);
  QPalette p = label->palette();
  p.setColor(QPalette::Window, kWhite);
  p.setColor(QPalette::WindowText, colour);
  label->setPalette(p);
  label->hide();
  return label;
}

// Holds one status-bar panel and keeps it filling its place. A label given a new text asks
// its parent to lay out again, and the status bar answers that by repainting itself whole,
// both panels and the grip: with the clock's label straight in the bar, at every second.
// In a holder without a layout the request ends there and only the label repaints.
// `resized` runs after the panel took its new size.
class PanelHolder : public QWidget {
 public:
  PanelHolder(QWidget* panel, QWidget* parent, std::function<void()> resized)
      : QWidget(parent), panel_(panel), resized_(std::move(resized)) {
    panel_->setParent(this);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    panel_->setGeometry(rect());
    if (resized_) resized_();
  }

 private:
  QWidget* panel_;
  std::function<void()> resized_;
};

// The look of the command and parameter buttons, in the desktop's button colours.
PanelLook CommandButton(const QPalette& palette) {
  return {palette.color(QPalette::Button), layoutFont(12, true),
          palette.color(QPalette::WindowText), Cut::Raised, Cut::Raised};
}

void paintTeal(QWidget* widget) {
  QPalette p = widget->palette();
  p.setColor(QPalette::Window, kTeal);
  widget->setPalette(p);
  widget->setAutoFillBackground(true);
}

}  // namespace

// How the window shows each kind of the form's elements: the widget, and its adapter for
// the console.
#define ORMIK_WIDGET_Panel BevelPanel
#define ORMIK_WIDGET_Label QLabel
#define ORMIK_WIDGET_Edit ParamLineEdit
#define ORMIK_ADAPTER_Panel PanelElement
#define ORMIK_ADAPTER_Label LabelElement
#define ORMIK_ADAPTER_Edit EditElement

struct MainWindow::Controls {
#define ORMIK_CONTROL(kind, name) ORMIK_WIDGET_##kind* name;
  ORMIK_FORM_ELEMENTS(ORMIK_CONTROL)
#undef ORMIK_CONTROL
  QLabel* StatusPanel0;
  QLabel* StatusPanel1;
};

struct MainWindow::Adapters {
  explicit Adapters(const Controls& c)
      :
#define ORMIK_ADAPT(kind, name) name(*c.name),
        ORMIK_FORM_ELEMENTS(ORMIK_ADAPT)
#undef ORMIK_ADAPT
            StatusBar(*c.StatusPanel0, *c.StatusPanel1),
        elements{
#define ORMIK_ELEMENT(kind, name) name,
            ORMIK_FORM_ELEMENTS(ORMIK_ELEMENT)
#undef ORMIK_ELEMENT
                StatusBar} {
  }

#define ORMIK_ADAPTER(kind, name) ORMIK_ADAPTER_##kind name;
  ORMIK_FORM_ELEMENTS(ORMIK_ADAPTER)
#undef ORMIK_ADAPTER
  StatusBarLabels StatusBar;
  WghtElements elements;
};

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), controls_(std::make_unique<Controls>()) {
  setObjectName(QStringLiteral("FrmMainWght"));
  setWindowTitle(QStringLiteral("В Е С Ы      ОРМИК"));
  setWindowIcon(QIcon(QStringLiteral(":/ormik/ormik.xpm")));
  setFont(layoutFont(11));
  buildLayout();
  adapters_ = std::make_unique<Adapters>(*controls_);

  move(kRestoredPos);
  resize(kRestoredClientSize);
  setWindowState(Qt::WindowMaximized);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildLayout() {
  QWidget* form = buildForm();
  buildWeightFrame(form);
  buildCommandFrame(form);
  buildParameterFrame(form);
  controls_->LookLabel = makeLabel(form, "LookLabel", {136, 304, 74, 16},
                                   QStringLiteral("LookLabel"), layoutFont(13, true), kNavy);
  buildStatusBar();
}

QWidget* MainWindow::buildForm() {
  // The layout sits at the top left of a scrolling area, so a window narrower than the
  // layout scrolls instead of squeezing it.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("FormScrollArea"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);
  paintTeal(scroll->viewport());
  auto* form = new QWidget;
  form->setObjectName(QStringLiteral("Form"));
  form->setFixedSize(kFormWidth, kFormHeight);
  paintTeal(form);
  scroll->setWidget(form);
  setCentralWidget(scroll);

  makePanel(form, "HeadPanel", {116, 10, 410, 30}, QStringLiteral("В е с ы    ОРМИК"),
            {kTeal, layoutFont(32, true, true), kWhite, Cut::None, Cut::None});
  return form;
}

void MainWindow::buildWeightFrame(QWidget* form) {
  Controls& c = *controls_;
  const QColor buttonFace = palette().color(QPalette::Button);
  auto* weight = makeGroup(form, "WeightGroupBox", {10, 50, 460, 207}, QStringLiteral("Весы"),
                           layoutFont(16, true));
  const PanelLook weightValue{kWhite, layoutFont(16, true), kNavy, Cut::Raised, Cut::None};
  c.WeightHeadPanel =
      makePanel(weight, "WeightHeadPanel", {8, 21, 448, 30},
                QStringLiteral("  Текущий вес  |        С у м м а          |    И т о г о"),
                {kSilver, layoutFont(16, true), kNavy, Cut::Raised, Cut::Raised, Qt::AlignLeft});
  c.WeightWPanel =
      makePanel(weight, "WeightWPanel", {8, 53, 130, 30}, QStringLiteral("0.000"), weightValue);
  c.WeightSPanel =
      makePanel(weight, "WeightSPanel", {138, 53, 170, 30}, QStringLiteral("0.000"), weightValue);
  c.WeightSsPanel =
      makePanel(weight, "WeightSsPanel", {308, 53, 148, 30}, QStringLiteral("000"), weightValue);
  // The banner takes the place of the weight and sum panels while an alarm is shown.
  c.AvarTrmnlLabel = makeLabel(weight, "AvarTrmnlLabel", {8, 53, 300, 30}, QStringLiteral("АВАРИЯ"),
                               layoutFont(16, true), kRed);
  c.InfHeadPanel = makePanel(weight, "InfHeadPanel", {8, 128, 448, 30},
                             QStringLiteral("Вспомогательная  Информация"),
                             {buttonFace, layoutFont(19, true), kNavy, Cut::Raised, Cut::Raised});
  c.InfPanel = makePanel(weight, "InfPanel", {8, 158, 448, 30}, QStringLiteral("00000000"),
                         {kWhite, layoutFont(23, true), kNavy, Cut::Raised, Cut::None});
  c.InfPanel->hide();
}

void MainWindow::buildCommandFrame(QWidget* form) {
  Controls& c = *controls_;
  const PanelLook button = CommandButton(palette());
  auto* driver = makeGroup(form, "WghtDriverGroupBox", {470, 51, 134, 118},
                           QStringLiteral("Управление"), layoutFont(15));
  c.WghtParamDesignedCleanPanel = makePanel(driver, "WghtParamDesignedCleanPanel", {2, 20, 130, 24},
                                            QStringLiteral("Обнулить"), button);
  c.WghtParamDesignedCleanSsPanel =
      makePanel(driver, "WghtParamDesignedCleanSsPanel", {2, 44, 130, 24},
                QStringLiteral("Обнулить Итог"), button);
  c.WghtParamDesignedInPanel = makePanel(driver, "WghtParamDesignedInPanel", {2, 68, 130, 24},
                                         QStringLiteral("Пуск"), button);
  c.WghtParamDesignedOutPanel = makePanel(driver, "WghtParamDesignedOutPanel", {2, 92, 130, 24},
                                          QStringLiteral("Стоп"), button);
}

void MainWindow::buildParameterFrame(QWidget* form) {
  Controls& c = *controls_;
  const PanelLook button = CommandButton(palette());
  const QColor windowText = palette().color(QPalette::WindowText);
  auto* params = makeGroup(form, "WghtParamGroupBox", {470, 170, 134, 85},
                           QStringLiteral("Параметры"), layoutFont(15));
  const PanelLook paramValue{kWhite, layoutFont(12, true), windowText, Cut::Raised, Cut::None};
  // Rows of Остаток, Доза and Предел: the name, which opens the entry, and the value.
  const auto [minTop, dozaTop, maxTop] = kParamRowTops;
  c.WghtParamDesignedMinPanel = makePanel(params, "WghtParamDesignedMinPanel", {2, minTop, 58, 22},
                                          QStringLiteral("Остаток"), button);
  c.WghtParamDesignedDozaPanel = makePanel(params, "WghtParamDesignedDozaPanel",
                                           {2, dozaTop, 58, 22}, QStringLiteral("Доза"), button);
  c.WghtParamDesignedMaxPanel = makePanel(params, "WghtParamDesignedMaxPanel", {2, maxTop, 58, 22},
                                          QStringLiteral("Предел"), button);
  c.WghtParamMinPanel = makePanel(params, "WghtParamMinPanel", {61, minTop, 70, 22},
                                  QStringLiteral("1.50"), paramValue);
  c.WghtParamDozaPanel = makePanel(params, "WghtParamDozaPanel", {61, dozaTop, 70, 22},
                                   QStringLiteral("10.00"), paramValue);
  c.WghtParamMaxPanel = makePanel(params, "WghtParamMaxPanel", {61, maxTop, 70, 22},
                                  QStringLiteral("500"), paramValue);
  // Above the value panels, so that it covers the one of the row being edited.
  c.WghtParamEdit = new ParamLineEdit(params);
  c.WghtParamEdit->setObjectName(QStringLiteral("WghtParamEdit"));
  c.WghtParamEdit->setGeometry(61, minTop, 70, 21);
  c.WghtParamEdit->setText(QStringLiteral("1"));
  c.WghtParamEdit->setFont(layoutFont(12, true));
  c.WghtParamEdit->raise();
  c.WghtParamEdit->hide();
}

void MainWindow::buildStatusBar() {
  // The link's state, then the clock.
  Controls& c = *controls_;
  const QColor buttonFace = palette().color(QPalette::Button);
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar"));
  bar->setFont(QApplication::font("QStatusBar"));
  bar->setFixedHeight(kStatusBarHeight);
  bar->setSizeGripEnabled(true);
  QPalette barPalette = bar->palette();
  barPalette.setColor(QPalette::Window, buttonFace);
  bar->setPalette(barPalette);
  bar->setAutoFillBackground(true);
  auto makeStatusPanel = [bar](const char* name, const QString& text) {
    auto* panel = new QLabel(text, bar);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return panel;
  };
  c.StatusPanel0 = makeStatusPanel("StatusPanel0", QString());
  c.StatusPanel0->setFixedWidth(kStatusPanel0Width);
  // Clicked to choose the port; a shortcut does the same from the keyboard, so that no
  // control of the form has to take the focus for it.
  c.StatusPanel0->setToolTip(kChoosePortTip);
  c.StatusPanel0->setCursor(Qt::PointingHandCursor);
  c.StatusPanel0->installEventFilter(this);
  auto* choosePort = new QShortcut(QKeySequence(kChoosePortKey), this);
  connect(choosePort, &QShortcut::activated, this, &MainWindow::portChooserRequested);
  c.StatusPanel1 = makeStatusPanel("StatusPanel1", QStringLiteral("   00:00:00"));
  bar->addWidget(c.StatusPanel0);
  // The program's notes after the clock are fitted to the panel's width.
  bar->addWidget(new PanelHolder(c.StatusPanel1, bar,
                                 [this] {
                                   if (adapters_) adapters_->StatusBar.Refit();
                                 }),
                 1);
}

WghtElements& MainWindow::elements() {
  return adapters_->elements;
}

void MainWindow::bindConsole(Console& console) {
  // One binding at a time: dropping the old context object drops its connections.
  binding_ = std::make_unique<QObject>();
  QObject* context = binding_.get();
  const Controls& c = *controls_;
  const auto onClick = [context](BevelPanel* panel, auto handler) {
    QObject::connect(panel, &BevelPanel::clicked, context, handler);
  };
  onClick(c.WghtParamDesignedCleanPanel,
          [&console] { console.WghtParamDesignedCleanPanelClick(); });
  onClick(c.WghtParamDesignedCleanSsPanel,
          [&console] { console.WghtParamDesignedCleanSsPanelClick(); });
  onClick(c.WghtParamDesignedInPanel, [&console] { console.WghtParamDesignedInPanelClick(); });
  onClick(c.WghtParamDesignedOutPanel, [&console] { console.WghtParamDesignedOutPanelClick(); });
  onClick(c.WeightHeadPanel, [&console] { console.WeightHeadPanelClick(); });
  onClick(c.InfHeadPanel, [&console] { console.InfHeadPanelClick(); });
  onClick(c.WghtParamDesignedMinPanel, [&console] { console.WghtParamDesignedMinPanelClick(); });
  onClick(c.WghtParamDesignedDozaPanel, [&console] { console.WghtParamDesignedDozaPanelClick(); });
  onClick(c.WghtParamDesignedMaxPanel, [&console] { console.WghtParamDesignedMaxPanelClick(); });
  QObject::connect(c.WghtParamEdit, &ParamLineEdit::clicked, context,
                   [&console] { console.WghtParamEditClick(); });
  QObject::connect(c.WghtParamEdit, &ParamLineEdit::doubleClicked, context,
                   [&console] { console.WghtParamEditDblClick(); });
  QObject::connect(c.WghtParamEdit, &ParamLineEdit::keyUp, context,
                   [&console](std::uint16_t key) { console.WghtParamEditKeyUp(key); });
  // Only what the operator types: the console's own changes of the text need no preview.
  QObject::connect(c.WghtParamEdit, &QLineEdit::textEdited, context,
                   [&console] { console.WghtParamEditChange(); });
}

void MainWindow::setLinkStatus(const QString& text) {
  adapters_->StatusBar.SetLinkText(text);
}

void MainWindow::setLinkHint(const QString& hint) {
  linkHint_ = hint;
  updatePanel0ToolTip();
}

void MainWindow::setJournalStatus(const QString& text) {
  journalStatus_ = text;
  updatePanel0ToolTip();
}

void MainWindow::setNetworkStatus(const QString& text) {
  networkStatus_ = text;
  updatePanel0ToolTip();
}

void MainWindow::setModbusStatus(const QString& text) {
  modbusStatus_ = text;
  updatePanel0ToolTip();
}

void MainWindow::setPlantDbStatus(const QString& text, bool behind) {
  plantDbStatus_ = text;
  plantDbBehind_ = behind;
  updatePanel0ToolTip();
  updateClockNote();
}

void MainWindow::setOrdersStatus(const QString& text) {
  ordersStatus_ = text;
  updatePanel0ToolTip();
}

void MainWindow::setRolesStatus(const QString& text, const QString& detail) {
  rolesStatus_ = text;
  rolesDetail_ = detail;
  updateClockNote();
}

void MainWindow::updateClockNote() {
  QStringList notes{rolesStatus_, plantDbBehind_ ? plantDbStatus_ : QString()};
  notes.removeAll(QString());
  adapters_->StatusBar.SetClockNote(notes.join(QStringLiteral("    ")));
  // The notes whole, however narrow the window, and where the rights come from.
  QStringList tip = notes;
  tip << rolesDetail_;
  tip.removeAll(QString());
  controls_->StatusPanel1->setToolTip(tip.join(u'\n'));
}

void MainWindow::setPortChoiceRefusal(const QString& refusal) {
  portChoiceRefusal_ = refusal;
  controls_->StatusPanel0->setCursor(refusal.isEmpty() ? Qt::PointingHandCursor : Qt::ArrowCursor);
  updatePanel0ToolTip();
}

QWidget& MainWindow::linkStatusPanel() {
  return *controls_->StatusPanel0;
}

void MainWindow::updatePanel0ToolTip() {
  const QString choosing = portChoiceRefusal_.isEmpty()
                               ? kChoosePortTip
                               : QStringLiteral("Выбор порта: %1").arg(portChoiceRefusal_);
  QStringList lines{linkHint_,      journalStatus_, networkStatus_, modbusStatus_,
                    plantDbStatus_, ordersStatus_,  choosing};
  lines.removeAll(QString());
  controls_->StatusPanel0->setToolTip(lines.join(u'\n'));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // A click is a left press and release inside the panel, as on the form's panels.
  if (watched == controls_->StatusPanel0 && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton &&
        controls_->StatusPanel0->rect().contains(mouse->position().toPoint())) {
      emit portChooserRequested();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace ormik

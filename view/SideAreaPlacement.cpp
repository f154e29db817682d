#include "SideAreaPlacement.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "OwnWindowPlace.h"

namespace ormik {

namespace {

const char kF2Hint[] = "F2 — журнал и график веса";
const char kGeometryKey[] = "side-area-window/geometry";
constexpr QSize kOwnWindowSize(900, 640);
// What a window manager adds around a window: its border, and the title bar above it.
constexpr int kFrameRoom = 8;
constexpr int kTitleRoom = 32;

}  // namespace

SideAreaPlacement::SideAreaPlacement(QMainWindow& window, QWidget& side)
    : QObject(&window),
      window_(window),
      scroll_(window.findChild<QScrollArea*>(QStringLiteral("FormScrollArea"))),
      viewport_(scroll_->viewport()),
      side_(&side) {
  // A child of the scrolling area's viewport beside the form: the viewport moves only the
  // form when it scrolls, and the form's place in the window stays what it was.
  side.setParent(viewport_);
  side.hide();
  viewport_->installEventFilter(this);

  auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), &window);
  f2->setContext(Qt::WindowShortcut);
  connect(f2, &QShortcut::activated, this, [this] { openOwnWindow(); });

  // Found without the manual: the clock's tooltip and the window's What's This.
  if (auto* clock = window.findChild<QLabel*>(QStringLiteral("StatusPanel1"))) {
    clock->setToolTip(QString::fromUtf8(kF2Hint));
  }
  window.setWhatsThis(QString::fromUtf8(kF2Hint));
  place();
}

// Qt drops the event filter by itself when either object goes.
SideAreaPlacement::~SideAreaPlacement() = default;

QWidget* SideAreaPlacement::ownWindow() const {
  return own_.data();
}

bool SideAreaPlacement::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watched == viewport_) place();
  if (event->type() == QEvent::Close && watched == own_ && side_ && viewport_) {
    QSettings(statePath(), QSettings::IniFormat)
        .setValue(QLatin1String(kGeometryKey), own_->geometry());
    // Like every file the console keeps, the user's alone.
    QFile::setPermissions(statePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The side area goes back to the main window, hidden until the window is wide.
    side_->hide();
    side_->setParent(viewport_);
  }
  return QObject::eventFilter(watched, event);
}

void SideAreaPlacement::place() {
  if (!side_ || !viewport_) return;
  QWidget* viewport = viewport_;
  const bool wide = viewport->width() >= kFormWidth + kMinSideWidth;
  if (wide) {
    if (own_ && own_->isVisible()) own_->close();
    side_->setGeometry(kFormWidth, 0, viewport->width() - kFormWidth, viewport->height());
    side_->show();
    beside_ = true;
  } else if (side_->parent() == viewport) {
    side_->hide();
    beside_ = false;
  }
}

QString SideAreaPlacement::statePath() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(QStringLiteral("ormik/ormik-console-window.ini"));
}

QRect SideAreaPlacement::visibleForm() const {
  if (!scroll_ || !viewport_ || !scroll_->widget() || !window_.isVisible()) return {};
  const QWidget* form = scroll_->widget();
  const QRect formOnScreen(form->mapToGlobal(QPoint(0, 0)), form->size());
  const QRect viewportOnScreen(viewport_->mapToGlobal(QPoint(0, 0)), viewport_->size());
  return formOnScreen.intersected(viewportOnScreen);
}

void SideAreaPlacement::placeOwnWindow() {
  QScreen* screen = window_.screen() ? window_.screen() : QGuiApplication::primaryScreen();
  const QRect saved =
      QSettings(statePath(), QSettings::IniFormat).value(QLatin1String(kGeometryKey)).toRect();
  // The place is the window's inside; its frame (a border, the title bar above) must not
  // reach over the form either, so the form is kept with that much room around it.
  const QRect form = visibleForm();
  const QRect kept =
      form.isValid() ? form.adjusted(-kFrameRoom, -kFrameRoom, kFrameRoom, kFrameRoom + kTitleRoom)
                     : form;
  own_->setGeometry(OwnWindowPlace(kept, screen->availableGeometry(), kOwnWindowSize, saved));
}

void SideAreaPlacement::closeOwnWindow() {
  if (own_) own_->close();
}

void SideAreaPlacement::toggleSideFocus() {
  QWidget* focus = QApplication::focusWidget();
  if (focus && side_->isAncestorOf(focus)) {
    if (focusBefore_) {
      focusBefore_->setFocus(Qt::ShortcutFocusReason);
    } else {
      window_.setFocus(Qt::ShortcutFocusReason);
    }
    return;
  }
  focusBefore_ = focus;
  auto* tabs = side_->findChild<QTabWidget*>();
  // A tab's page holds its filter above its table.
  QWidget* page = tabs ? tabs->currentWidget() : nullptr;
  auto* table = page ? page->findChild<QTableView*>() : nullptr;
  if (!table) return;
  if (!table->currentIndex().isValid() && table->model()->rowCount() > 0) {
    table->setCurrentIndex(table->model()->index(0, 0));
  }
  table->setFocus(Qt::ShortcutFocusReason);
}

void SideAreaPlacement::openOwnWindow() {
  if (!side_) return;
  if (beside_) {
    toggleSideFocus();
    return;
  }
  if (own_ && own_->isVisible()) {
    closeOwnWindow();
    return;
  }
  if (!own_) {
    own_ = new QWidget(&window_, Qt::Window);
    own_->setObjectName(QStringLiteral("SideAreaWindow"));
    own_->setWindowTitle(kOwnWindowTitle);
    auto* layout = new QVBoxLayout(own_);
    layout->setContentsMargins(0, 0, 0, 0);
    own_->installEventFilter(this);
    // Esc and F2 close it, as F2 opened it.
    for (const auto key : {Qt::Key_Escape, Qt::Key_F2}) {
      auto* shortcut = new QShortcut(QKeySequence(key), own_);
      shortcut->setContext(Qt::WindowShortcut);
      connect(shortcut, &QShortcut::activated, this, [this] { closeOwnWindow(); });
    }
  }
  placeOwnWindow();
  if (side_->parent() != own_) own_->layout()->addWidget(side_);
  side_->show();
  own_->show();
  own_->raise();
  own_->activateWindow();
}

}  // namespace ormik

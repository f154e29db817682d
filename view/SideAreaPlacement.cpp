#include "SideAreaPlacement.h"

#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace ormik {

namespace {

const char kF2Hint[] = "F2 — журнал и график веса";

}  // namespace

SideAreaPlacement::SideAreaPlacement(QMainWindow& window, QWidget& side)
    : QObject(&window),
      window_(window),
      viewport_(window.findChild<QScrollArea*>(QStringLiteral("FormScrollArea"))->viewport()),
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

void SideAreaPlacement::openOwnWindow() {
  if (!side_ || beside_) return;
  if (!own_) {
    own_ = new QWidget(&window_, Qt::Window);
    own_->setObjectName(QStringLiteral("SideAreaWindow"));
    own_->setWindowTitle(kOwnWindowTitle);
    auto* layout = new QVBoxLayout(own_);
    layout->setContentsMargins(0, 0, 0, 0);
    own_->resize(900, 640);
    own_->installEventFilter(this);
  }
  if (side_->parent() != own_) own_->layout()->addWidget(side_);
  side_->show();
  own_->show();
  own_->raise();
  own_->activateWindow();
}

}  // namespace ormik

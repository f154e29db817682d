#include "OperatorPanelPlacement.h"

#include <QEvent>
#include <QMainWindow>
#include <QScrollArea>

#include "OperatorPanel.h"

namespace ormik {

OperatorPanelPlacement::OperatorPanelPlacement(QMainWindow& window, OperatorPanel& panel)
    : QObject(&window), panel_(&panel) {
  auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("FormScrollArea"));
  viewport_ = scroll->viewport();
  form_ = scroll->widget();
  panel.setParent(viewport_);
  panel.hide();
  viewport_->installEventFilter(this);
  place();
}

bool OperatorPanelPlacement::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watched == viewport_) place();
  return QObject::eventFilter(watched, event);
}

void OperatorPanelPlacement::place() {
  if (!viewport_ || !form_ || !panel_) return;
  const QRect under(0, form_->height(), form_->width(), viewport_->height() - form_->height());
  // Shown whole or not at all: a panel cut off would show a part of the state. Where a
  // desktop's bars leave less room than a full screen, it is drawn smaller.
  shown_ = viewport_->width() >= form_->width() && panel_->fitHeight(under.height());
  if (shown_) {
    panel_->setGeometry(under);
    panel_->show();
  } else {
    panel_->hide();
  }
}

}  // namespace ormik

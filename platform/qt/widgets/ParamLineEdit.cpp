#include "ParamLineEdit.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace ormik {

ParamLineEdit::ParamLineEdit(QWidget* parent) : QLineEdit(parent) {}

void ParamLineEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
  QLineEdit::mousePressEvent(event);
}

void ParamLineEdit::mouseReleaseEvent(QMouseEvent* event) {
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  if (event->button() == Qt::LeftButton) pressed_ = false;
  QLineEdit::mouseReleaseEvent(event);
  if (click) emit clicked();
}

void ParamLineEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = false;
  QLineEdit::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) emit doubleClicked();
}

void ParamLineEdit::keyReleaseEvent(QKeyEvent* event) {
  // A held key repeats its press, not its release: only the real release counts.
  if (event->isAutoRepeat()) {
    event->accept();
    return;
  }
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();
      emit keyUp(kKeyEnter);
      return;
    case Qt::Key_Escape:
      event->accept();
      emit keyUp(kKeyEscape);
      return;
    default:
      QLineEdit::keyReleaseEvent(event);
  }
}

}  // namespace ormik

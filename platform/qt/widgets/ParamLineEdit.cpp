/*
 * Adds click, double-click and key-up signals to a line edit and leaves the editing to QLineEdit.
 * A click or key-up counts only if its press came here first: pressed_ remembers the mouse button
 * and pressedKey_ the key.
 */
#include "ParamLineEdit.h"

#include <QFocusEvent>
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
  // QLineEdit finishes with the release first, so a slot on clicked() finds the cursor and
  // selection settled.
  QLineEdit::mouseReleaseEvent(event);
  if (click) emit clicked();
}

void ParamLineEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  // The release that ends a double click finds no press, so the pair gives one clicked() and one
  // doubleClicked().
  if (event->button() == Qt::LeftButton) pressed_ = false;
  QLineEdit::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) emit doubleClicked();
}

namespace {

std::uint16_t reportedKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Return:
    // The keypad's Enter counts as the main one.
    case Qt::Key_Enter:
      return kKeyEnter;
    case Qt::Key_Escape:
      return kKeyEscape;
    default:
      return 0;
  }
}

}  // namespace

void ParamLineEdit::keyPressEvent(QKeyEvent* event) {
  // Keeps Qt's key code, so a Return press is not completed by a keypad Enter release.
  if (reportedKey(event->key()) != 0) pressedKey_ = event->key();
  QLineEdit::keyPressEvent(event);
}

void ParamLineEdit::keyReleaseEvent(QKeyEvent* event) {
  const std::uint16_t key = reportedKey(event->key());
  if (key == 0) {
    QLineEdit::keyReleaseEvent(event);
    return;
  }
  // Accepted even when no signal follows, so these releases do not travel on to the parent.
  event->accept();
  // A held key repeats its press, not its release: only the real release counts.
  if (event->isAutoRepeat() || event->key() != pressedKey_) return;
  pressedKey_ = 0;
  emit keyUp(key);
}

// A key pressed here and released after the focus went elsewhere is not a key-up here.
void ParamLineEdit::focusOutEvent(QFocusEvent* event) {
  pressedKey_ = 0;
  QLineEdit::focusOutEvent(event);
}

}  // namespace ormik

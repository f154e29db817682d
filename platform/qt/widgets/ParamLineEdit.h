#pragma once

#include <QLineEdit>
#include <cstdint>

#include "KeyCodes.h"

namespace ormik {

// The single-line entry box. Besides editing it reports a click, a double click and the
// release of Enter or Esc, each once, as a classic edit control's events would. Only a
// release whose press came to this box counts: the Enter that closes a message box over
// the window must not commit an entry the operator has not finished.
class ParamLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit ParamLineEdit(QWidget* parent = nullptr);

 signals:
  void clicked();
  void doubleClicked();
  void keyUp(std::uint16_t key);  // kKeyEnter or kKeyEscape

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool pressed_ = false;
  int pressedKey_ = 0;
};

}  // namespace ormik
